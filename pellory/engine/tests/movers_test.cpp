// SPDX-License-Identifier: GPL-3.0-or-later
// Moving platforms: their swings, waiting for the walker, carrying it, and
// the end of the carry when the walker leaves the platform.
#include "engine.h"
#include "level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using test::Game;
using test::Seg;

namespace {

/// Signed run lengths of the per-tick moves: +300 means 300 ticks in the
/// positive direction.
std::vector<int> Legs(const std::vector<int32_t>& deltas) {
    std::vector<int> legs;
    for (int32_t d : deltas) {
        const int sign = d > 0 ? 1 : (d < 0 ? -1 : 0);
        if (!legs.empty() && (legs.back() > 0 ? 1 : (legs.back() < 0 ? -1 : 0)) == sign &&
            sign != 0) {
            legs.back() += sign;
        } else if (sign != 0) {
            legs.push_back(sign);
        }
    }
    return legs;
}

} // namespace

// AddMover keeps the order of registration, and a platform that does not
// start by itself stays put until the walker stands on its line.
TEST(MoverTest, OnlyAnAutoStartPlatformMovesBeforeTheWalkerBoards) {
    Game g({{0, 1300, 100, 1300}, {500, 1000, 600, 1000}, {800, 1000, 900, 1000}}, 50);
    ASSERT_TRUE(g.E->AddMover(1, 2, 3, 300, 380, false, false));
    ASSERT_TRUE(g.E->AddMover(2, 0, 3, 0, 120, true, true));
    ASSERT_EQ(g.E->MoverCount, 2);
    EXPECT_EQ(g.E->GetMover(0)->LineIndex, 1);
    EXPECT_EQ(g.E->GetMover(1)->LineIndex, 2);
    g.Ticks(10);
    EXPECT_FALSE(g.E->GetMover(0)->Active);
    EXPECT_EQ(g.E->GetLine(1)->X1, 500);
    EXPECT_EQ(g.E->GetLine(1)->Y1, 1000);
    EXPECT_EQ(g.E->GetLine(2)->X1, 800);
    EXPECT_EQ(g.E->GetLine(2)->Y1, 1000 + 3 * 10); // 3 px down a tick at first
}

TEST(MoverTest, FullTableStoresNothing) {
    CEngine e;
    for (int i = 0; i < CEngine::MoverCapacity; ++i) {
        ASSERT_TRUE(e.AddMover(i, 1, 1, 1, 1, true, false));
    }
    EXPECT_FALSE(e.AddMover(-5, 9, 9, 9, 9, true, true));
    EXPECT_EQ(e.MoverCount, 2001);
    EXPECT_EQ(e.GetMover(2000)->LineIndex, 2000);
}

TEST(MoverTest, Swings) {
    struct Case {
        const char* name;
        int32_t moveX, moveY, rangeX, rangeY;
        bool yFollows;
        bool yAxis;
        std::vector<int> legs; // the first legs, signed tick counts
        int32_t min, max;      // extremes of the offset from the start
    };
    const Case cases[] = {
        {"x: 300 ticks right, then 302 each way",
         2,
         0,
         300,
         0,
         false,
         false,
         {300, -302, 302, -302},
         -4,
         600},
        {"y against the move: flips at once, up first",
         0,
         3,
         0,
         380,
         false,
         true,
         {-382, 382, -382},
         -1146,
         0},
        {"y with the move: down first", 0, 3, 0, 120, true, true, {120, -122, 122, -122}, -6, 360},
        {"no x speed: no x motion", 0, 0, 50, 0, false, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEngine e;
        test::AddSegs(e, {{100, 500, 300, 500}});
        e.GetLine(0)->TileX = 90;
        e.GetLine(0)->TileY = 480;
        e.StandLine = -1;
        ASSERT_TRUE(e.AddMover(0, c.moveX, c.moveY, c.rangeX, c.rangeY, true, c.yFollows));
        const CLine* L = e.GetLine(0);
        std::vector<int32_t> deltas;
        int32_t lo = 0;
        int32_t hi = 0;
        for (int t = 0; t < 1600; ++t) {
            const int32_t before = c.yAxis ? L->Y1 : L->X1;
            e.MoveMovers();
            const int32_t now = c.yAxis ? L->Y1 : L->X1;
            deltas.push_back(now - before);
            const int32_t offset = now - (c.yAxis ? 500 : 100);
            lo = std::min(lo, offset);
            hi = std::max(hi, offset);
            // The line keeps its shape and its tile moves with it exactly.
            ASSERT_EQ(L->X2 - L->X1, 200);
            ASSERT_EQ(L->Y2, L->Y1);
            ASSERT_EQ(L->TileX - L->X1, -10);
            ASSERT_EQ(L->TileY - L->Y1, -20);
            ASSERT_FALSE(L->IsWall);
        }
        std::vector<int> legs = Legs(deltas);
        legs.resize(std::min(legs.size(), c.legs.size()));
        EXPECT_EQ(legs, c.legs);
        EXPECT_EQ(lo, c.min);
        EXPECT_EQ(hi, c.max);
        if (c.moveX == 0) {
            EXPECT_EQ(e.GetMover(0)->TravelX, -1600); // only counts down
            EXPECT_EQ(e.GetMover(0)->MoveX, 0);
        }
    }
}

// The sweep and swing lengths game_constants.h works out from a setting are
// the engine's own: for the game's platforms and for steps of either sign.
TEST(MoverTest, SweepOfASettingIsWhereTheEngineTakesTheLine) {
    using pellory::MoverSetting;
    const MoverSetting cases[] = {
        pellory::Lift,
        pellory::Elevator,
        {0, -2, -3, 40, 70, true, true},
        {0, -2, -3, 40, 70, true, false},
        {0, 5, 4, 9, 25, true, true},
    };
    for (MoverSetting m : cases) {
        SCOPED_TRACE(testing::Message()
                     << "step " << m.MoveX << "," << m.MoveY << " range " << m.RangeX << ","
                     << m.RangeY << " follows " << m.YFollowsMove);
        m.LineIndex = 0;
        m.AutoStart = true; // the lift moves the same once boarded
        CEngine e;
        test::AddSegs(e, {{100, 500, 300, 500}});
        e.StandLine = -1;
        ASSERT_TRUE(
            e.AddMover(0, m.MoveX, m.MoveY, m.RangeX, m.RangeY, m.AutoStart, m.YFollowsMove));
        const CLine* L = e.GetLine(0);
        pellory::MoverSweep seen;
        std::vector<int32_t> ys;
        for (int t = 0; t < 4000; ++t) {
            e.MoveMovers();
            seen.Left = std::max(seen.Left, 100 - L->X1);
            seen.Right = std::max(seen.Right, L->X1 - 100);
            seen.Up = std::max(seen.Up, 500 - L->Y1);
            seen.Down = std::max(seen.Down, L->Y1 - 500);
            ys.push_back(L->Y1);
        }
        EXPECT_EQ(seen, pellory::SweepOf(m));
        const auto period = static_cast<std::size_t>(pellory::SwingTicks(m.RangeY));
        for (std::size_t t = period; t + period < ys.size(); ++t) {
            ASSERT_EQ(ys[t], ys[t + period]) << "tick " << t;
        }
    }
    // The lift from boarding: up SwingLegTicks of its range, then down.
    CEngine e;
    test::AddSegs(e, {{100, 500, 300, 500}});
    e.StandLine = -1;
    const MoverSetting& l = pellory::Lift;
    ASSERT_TRUE(e.AddMover(0, l.MoveX, l.MoveY, l.RangeX, l.RangeY, true, l.YFollowsMove));
    std::vector<int32_t> deltas;
    for (int t = 0; t < pellory::LiftRiseTicks + 1; ++t) {
        const int32_t y = e.GetLine(0)->Y1;
        e.MoveMovers();
        deltas.push_back(e.GetLine(0)->Y1 - y);
    }
    EXPECT_EQ(Legs(deltas), (std::vector<int>{-pellory::LiftRiseTicks, 1}));
}

TEST(MoverTest, ShiftKeepsWallFlag) {
    CEngine e;
    test::AddSegs(e, {{100, 500, 100, 600}});
    e.StandLine = -1;
    e.AddMover(0, 2, 3, 10, 10, true, true);
    for (int t = 0; t < 50; ++t) {
        e.MoveMovers();
    }
    EXPECT_TRUE(e.GetLine(0)->IsWall);
    EXPECT_EQ(e.GetLine(0)->Y2 - e.GetLine(0)->Y1, 100);
}

TEST(MoverTest, WaitingMoverOnLineZeroStartsAtOnce) {
    // StandLine reads 0 before the first probe.
    CEngine e;
    test::AddSegs(e, {{100, 500, 300, 500}});
    e.AddMover(0, 2, 0, 10, 0, false, false);
    e.MoveMovers();
    EXPECT_TRUE(e.GetMover(0)->Active);
    EXPECT_EQ(e.GetLine(0)->X1, 102);
}

namespace {

/// The game's level shape: 179 lines far away, its two platforms at 179 and
/// 180, and the game's two movers.
Game GameLevel() {
    Game g({});
    for (int32_t i = 0; i < 179; ++i) {
        g.E->AddLine(CPoint{100000 + 10 * i, 0}, CPoint{100005 + 10 * i, 0});
    }
    g.E->AddLine(CPoint{100, 1300}, CPoint{300, 1300}); // 179, under the walker
    g.E->AddLine(CPoint{1000, 1000}, CPoint{1100, 1000});
    pellory::ConfigureEngine(*g.E);
    return g;
}

} // namespace

TEST(MoverTest, GamePlatformsWaitAndCarry) {
    Game g = GameLevel();
    const CLine* waiting = g.E->GetLine(179);
    const CLine* running = g.E->GetLine(180);

    // The walker falls onto 179; until it stands there, 179 stays put while
    // 180 runs from the start, down first.
    g.Tick();
    EXPECT_EQ(running->Y1, 1003);
    g.Ticks(21);
    ASSERT_EQ(g.E->WalkerY, 1294);
    ASSERT_EQ(g.E->StandLine, 179);
    EXPECT_EQ(waiting->X1, 100);
    EXPECT_EQ(waiting->Y1, 1300);
    EXPECT_FALSE(g.E->GetMover(0)->Active);

    // Next tick it starts, right and up at once, and carries the walker: 2 px
    // per tick sideways, the foot 3 px behind the rising line and caught again
    // every tick.
    g.Tick();
    EXPECT_TRUE(g.E->GetMover(0)->Active);
    EXPECT_EQ(waiting->X1, 102);
    EXPECT_EQ(waiting->Y1, 1297);
    EXPECT_EQ(g.E->CarrierLine, 179);
    EXPECT_EQ(g.E->CarrierMover, 0);
    EXPECT_EQ(g.E->WalkerX, 162);
    EXPECT_EQ(g.E->WalkerY, 1300);
    for (int t = 0; t < 100; ++t) {
        const int32_t x = g.E->WalkerX;
        g.Tick();
        ASSERT_EQ(g.E->WalkerX, x + 2) << "tick " << t;
        ASSERT_EQ(g.E->WalkerY, waiting->Y1 + 3);
        ASSERT_TRUE(g.E->OnGround);
        ASSERT_EQ(g.E->StandLine, 179);
    }

    // A jump drops the carrier at once.
    g.Tick(test::Up);
    EXPECT_EQ(g.E->CarrierLine, -1);
}

TEST(MoverTest, LeavingThePlatformEndsTheCarry) {
    // A fixed floor (0) and, 4 px higher and overlapping it, a platform (1)
    // that swings 2 px per tick between x 296 and 380.
    Game g({{0, 1300, 400, 1300}, {300, 1296, 600, 1296}}, 500, 1200);
    g.E->AddMover(1, 2, 0, 40, 0, true, false);
    ASSERT_GT(g.TicksUntilOnGround(), 0);
    g.Tick();
    ASSERT_EQ(g.E->StandLine, 1);
    ASSERT_EQ(g.E->CarrierLine, 1);

    // Walk left until the fixed floor takes over: in that very tick the walker
    // moves by its own step only.
    bool left = false;
    for (int t = 0; t < 200 && !left; ++t) {
        const int32_t x = g.E->WalkerX;
        g.Tick(test::Left);
        if (g.E->StandLine == 0) {
            left = true;
            EXPECT_EQ(g.E->WalkerX, x - 5);
            EXPECT_EQ(g.E->CarrierLine, -1);
        }
    }
    ASSERT_TRUE(left);
    // Out of the platform's reach, then stand still: no drift with a platform
    // the walker no longer stands on.
    while (g.E->WalkerX >= 290) {
        g.Tick(test::Left);
    }
    const int32_t x = g.E->WalkerX;
    for (int t = 0; t < 400; ++t) {
        g.Tick();
        ASSERT_EQ(g.E->WalkerX, x) << "tick " << t;
        ASSERT_EQ(g.E->StandLine, 0);
        ASSERT_EQ(g.E->CarrierLine, -1);
    }
    EXPECT_EQ(g.E->WalkerY, 1300);
}

TEST(MoverTest, ExtremeValuesWrapWithoutUndefinedBehaviour) {
    CEngine e;
    test::AddSegs(e, {{INT32_MAX - 1, 0, INT32_MAX, 0}, {0, INT32_MIN, 10, INT32_MIN}});
    e.GetLine(0)->TileX = INT32_MAX;
    e.StandLine = -1;
    e.AddMover(0, 2, 0, 100, 0, true, false);
    e.AddMover(1, 0, INT32_MIN, 0, 100, true, true);
    e.MoveMovers();
    // Line 0 crossed the right edge of the plane and keeps its shape.
    EXPECT_EQ(e.GetLine(0)->X1, INT32_MIN);
    EXPECT_EQ(e.GetLine(0)->X2, INT32_MIN + 1);
    EXPECT_EQ(e.GetLine(0)->TileX, INT32_MIN + 1);
    // A speed of INT32_MIN negates to itself.
    EXPECT_EQ(e.GetMover(1)->MoveY, INT32_MIN);
    EXPECT_EQ(e.GetLine(1)->Y1, 0); // INT32_MIN + INT32_MIN, modulo 2^32

    // A counter at the top of its range wraps and flips the direction.
    CMovingObjects* m = e.GetMover(0);
    m->TravelX = INT32_MAX;
    m->RangeX = INT32_MAX;
    m->MoveX = 1;
    e.MoveMovers();
    EXPECT_EQ(m->TravelX, INT32_MIN);
    EXPECT_EQ(m->MoveX, -1);
}
