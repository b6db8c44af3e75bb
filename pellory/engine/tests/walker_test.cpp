// SPDX-License-Identifier: GPL-3.0-or-later
// The walker: fall, landing, jumps and their timing, slopes, walls and
// pass-walls, step-up limits; the probe geometry on ordinary and hostile lines.
#include "engine.h"
#include "level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using test::Game;
using test::Keys;
using test::Seg;

namespace {

const Seg kFloor{0, 1300, 2000, 1300};

/// Lets a walker released in the air land, and ticks once more so that its
/// foot stands on the line.
void Land(Game& g) {
    ASSERT_GT(g.TicksUntilOnGround(), 0) << "never landed";
    g.Tick();
    ASSERT_TRUE(g.E->OnGround);
}

std::vector<int32_t> FootAfterEachTick(Game& g, int ticks, Keys k) {
    std::vector<int32_t> ys;
    for (int i = 0; i < ticks; ++i) {
        g.Tick(k);
        ys.push_back(g.E->WalkerY);
    }
    return ys;
}

std::vector<int32_t> Range(int32_t from, int32_t to, int32_t step) {
    std::vector<int32_t> v;
    for (int32_t y = from; step > 0 ? y <= to : y >= to; y += step) {
        v.push_back(y);
    }
    return v;
}

} // namespace

// A new engine has probed nothing: its StandLine is line 0, not -1, until the
// first Step. A waiting platform on line 0 therefore starts at the first
// MoveMovers, and with no mover registered nothing carries the walker.
TEST(WalkerTest, BeforeTheFirstProbeTheWalkerCountsAsOnLineZero) {
    CEngine waiting;
    waiting.AddLine(CPoint{0, 100}, CPoint{50, 100});
    ASSERT_TRUE(waiting.AddMover(0, 2, 0, 10, 0, false, false));
    waiting.MoveMovers();
    EXPECT_TRUE(waiting.GetMover(0)->Active);
    EXPECT_EQ(waiting.GetLine(0)->X1, 2);

    CEngine bare;
    bare.VerticalStep = 4;
    bare.ViewWidth = 640;
    bare.ViewHeight = 480;
    bare.Step();
    EXPECT_EQ(bare.WalkerX, 0); // no carry from the stale CarrierLine 0
    EXPECT_EQ(bare.WalkerY, 4);
    EXPECT_EQ(bare.StandLine, -1);
    bare.ResetInput();
    EXPECT_EQ(bare.Direction, CEngine::DirNone);
}

TEST(WalkerTest, FallsFourPixelsPerTickAndLands) {
    Game g({kFloor});
    EXPECT_EQ(FootAfterEachTick(g, 22, test::None), Range(1210, 1294, 4));
    // At 1294 the probe finds the floor 6 px below ...
    EXPECT_TRUE(g.E->OnGround);
    EXPECT_EQ(g.E->StandLine, 0);
    EXPECT_EQ(g.E->GroundDistance, 6);
    EXPECT_EQ(g.E->GroundX, 160);
    EXPECT_EQ(g.E->GroundY, 1300);
    // ... and on the next tick the foot is put on it, and stays.
    g.Tick();
    EXPECT_EQ(g.E->WalkerY, 1300);
    g.Ticks(10);
    EXPECT_EQ(g.E->WalkerY, 1300);
    EXPECT_EQ(g.E->WalkerX, 160);
}

TEST(WalkerTest, HeldJumpFromStandingRisesSixteenTicks) {
    Game g({kFloor});
    Land(g);
    ASSERT_EQ(g.E->WalkerY, 1300);

    // First tick: 8 px up, still inside the window, so the floor catches it.
    g.Tick(test::Up);
    EXPECT_EQ(g.E->WalkerY, 1292);
    EXPECT_TRUE(g.E->OnGround);
    EXPECT_FALSE(g.E->Jumping);
    EXPECT_EQ(g.E->JumpTicks, 1);
    // Then 15 more rising ticks to 1172, and one tick at the top.
    EXPECT_EQ(FootAfterEachTick(g, 15, test::Up), Range(1284, 1172, -8));
    EXPECT_EQ(g.E->JumpTicks, 16);
    EXPECT_TRUE(g.E->Jumping);
    g.Tick(test::Up);
    EXPECT_EQ(g.E->WalkerY, 1172);
    EXPECT_FALSE(g.E->Jumping);
    EXPECT_EQ(g.E->JumpTicks, 0);
    EXPECT_EQ(g.E->VerticalStep, 6);
    // The fall goes 6 px per tick and is caught at 1292, 8 px above the floor.
    EXPECT_EQ(FootAfterEachTick(g, 20, test::None), Range(1178, 1292, 6));
    EXPECT_TRUE(g.E->OnGround);
    g.Tick();
    EXPECT_EQ(g.E->WalkerY, 1300);
}

TEST(WalkerTest, JumpRightAfterFirstLandingTopsOutAt1166) {
    Game g({kFloor});
    g.Ticks(22);
    ASSERT_EQ(g.E->WalkerY, 1294);
    ASSERT_TRUE(g.E->OnGround);
    // Up in the very next tick lifts from 1294, not from the floor: 1286 is
    // out of the window, so this first jump is not caught.
    EXPECT_EQ(FootAfterEachTick(g, 16, test::Up), Range(1286, 1166, -8));
    g.Tick(test::Up);
    EXPECT_EQ(g.E->WalkerY, 1166); // the top
    g.Tick();
    EXPECT_EQ(g.E->WalkerY, 1172);
}

TEST(WalkerTest, SingleFrameJumpIsCaughtAndSpeedsUpTheNextFall) {
    Game g({{0, 1300, 400, 1300}}, 300);
    Land(g);
    g.Tick(test::Up);
    EXPECT_EQ(g.E->WalkerY, 1292);
    g.Tick();
    EXPECT_EQ(g.E->WalkerY, 1300);
    EXPECT_EQ(g.E->JumpTicks, 1);
    EXPECT_EQ(g.E->VerticalStep, 8);

    // Walk off the end: the fall now goes 8 px per tick.
    int falling = 0;
    int32_t lastY = g.E->WalkerY;
    for (int i = 0; i < 60; ++i) {
        g.Tick(test::Right);
        if (!g.E->OnGround && g.E->WalkerY != lastY) {
            EXPECT_EQ(g.E->WalkerY - lastY, 8);
            ++falling;
        }
        lastY = g.E->WalkerY;
    }
    EXPECT_GT(falling, 10);

    // A later jump continues the count: its second tick is JumpTicks 2.
    Game h({kFloor});
    Land(h);
    h.Tick(test::Up);
    h.Tick();
    h.Tick(test::Up);
    h.Tick(test::Up);
    EXPECT_EQ(h.E->JumpTicks, 3);
}

TEST(WalkerTest, JumpWithRightDoesNotSteerForFiveTicks) {
    Game g({kFloor});
    Land(g);
    ASSERT_EQ(g.E->WalkerX, 160);
    // Rising 16 ticks, one at the top, 20 falling ticks to the catch.
    for (int k = 1; k <= 37; ++k) {
        g.Tick(test::RightUp);
        const int32_t expected = k <= 5 ? 160 : 160 + 5 * (k - 5);
        ASSERT_EQ(g.E->WalkerX, expected) << "tick " << k;
    }
    EXPECT_TRUE(g.E->OnGround);
    EXPECT_EQ(g.E->WalkerY, 1292);
}

TEST(WalkerTest, LeftWinsOverRight) {
    Game g({kFloor}, 600);
    Land(g);
    g.Ticks(10, test::LeftRight);
    EXPECT_EQ(g.E->WalkerX, 550);
}

TEST(WalkerTest, Walls) {
    struct Case {
        const char* name;
        Seg wall;
        int32_t startX;
        Keys keys;
        int32_t endX;
    };
    const Case cases[] = {
        {"walking right stops 10 px short", {400, 1200, 400, 1300}, 160, test::Right, 390},
        {"walking left stops 10 px short", {400, 1200, 400, 1300}, 600, test::Left, 410},
        {"ends given the other way round", {400, 1300, 400, 1200}, 160, test::Right, 390},
        {"a wall reaching the probe height stops", {400, 1288, 400, 1300}, 160, test::Right, 390},
        {"a wall 1 px lower is stepped past", {400, 1289, 400, 1300}, 160, test::Right, 660},
        {"a wall above the probe height", {400, 1100, 400, 1287}, 160, test::Right, 660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g({kFloor, c.wall}, c.startX);
        Land(g);
        g.Ticks(100, c.keys);
        EXPECT_EQ(g.E->WalkerX, c.endX);
        EXPECT_EQ(g.E->WalkerY, 1300);
        if (c.endX == 390) {
            EXPECT_FALSE(g.E->RightFree);
            EXPECT_EQ(g.E->RightWallLine, 1);
            EXPECT_EQ(g.E->RightWallDistance, 5); // the candidate 395
            EXPECT_EQ(g.E->WallHitX, 400);
            EXPECT_EQ(g.E->WallHitY, 1288);
        }
        if (c.endX == 410) {
            EXPECT_FALSE(g.E->LeftFree);
            EXPECT_EQ(g.E->LeftWallDistance, 5);
        }
    }
}

// The probe windows at their edges, from feet off the 5 px walking grid and
// the 4 px fall grid, so that widening or narrowing any window by one pixel
// fails a row. The ground window: a foot from 8 px above a floor to 7 px
// below it stands. The wall window: a candidate from 8 px short of a wall to
// 1 px past it is stopped.
TEST(WalkerTest, ProbeWindowEdges) {
    struct Case {
        const char* name;
        int32_t x, y;
        uint8_t direction;
        bool onGround;
        bool free; ///< the side probed is free
    };
    constexpr uint8_t R = CEngine::DirRight;
    constexpr uint8_t L = CEngine::DirLeft;
    constexpr uint8_t N = CEngine::DirNone;
    // Floor at 1300; wall x = 403 from 1200 to 1300, probed 12 px above the foot.
    const Case cases[] = {
        {"foot 8 above the floor stands", 203, 1292, N, true, true},
        {"foot 9 above the floor does not", 203, 1291, N, false, true},
        {"foot 7 below the floor stands", 203, 1307, N, true, true},
        {"foot 8 below the floor does not", 203, 1308, N, false, true},
        {"right: 8 px short of the wall is stopped", 395, 1300, R, true, false},
        {"right: 9 px short of the wall is free", 394, 1300, R, true, true},
        {"right: 1 px past the wall is stopped", 404, 1300, R, true, false},
        {"right: 2 px past the wall is free", 405, 1300, R, true, true},
        {"left: 8 px short of the wall is stopped", 411, 1300, L, true, false},
        {"left: 9 px short of the wall is free", 412, 1300, L, true, true},
        {"left: 1 px past the wall is stopped", 402, 1300, L, true, false},
        {"left: 2 px past the wall is free", 401, 1300, L, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g({kFloor, {403, 1200, 403, 1300}}, c.x, c.y);
        g.E->UpdateCamera(g.CamX, g.CamY); // both lines within the view
        g.E->ProbeOffset = pellory::WallProbeHeight;
        g.E->Direction = c.direction;
        g.E->Probe(c.x, c.y);
        EXPECT_EQ(g.E->OnGround, c.onGround);
        EXPECT_EQ(g.E->StandLine, c.onGround ? 0 : -1);
        const bool free = c.direction == L ? g.E->LeftFree : g.E->RightFree;
        EXPECT_EQ(free, c.free);
    }
}

// The same edges through whole ticks, with walls and releases off the 5 px
// walking grid and the 4 px fall grid of the usual start (160, 1206).
TEST(WalkerTest, ProbeWindowEdgesThroughTicks) {
    struct Case {
        const char* name;
        int32_t wallX;
        int32_t startX, startY;
        int32_t landY; ///< where the foot is on the tick it first stands
        int32_t endX;  ///< after walking right for 100 ticks
    };
    const Case cases[] = {
        // Falls 1212, ..., 1288, 1292: 8 above the floor, within the window.
        {"a fall stands at 8 above", 2000, 160, 1208, 1292, 660},
        // Falls ..., 1287, 1291 (9 above, outside), 1295.
        {"a fall passes 9 above", 2000, 160, 1207, 1295, 660},
        // Candidates ..., 390 (13 short of 403), 395: 8 short, stopped.
        {"a step 8 short of a wall is refused", 403, 160, 1206, 1294, 390},
        // Candidates ..., 395 (9 short of 404), allowed; 400: 4 short, stopped.
        {"a step 9 short of a wall is taken", 404, 160, 1206, 1294, 395},
        // From 399 the first candidate, 404, is 1 px past the wall at 403.
        {"a step 1 past a wall is refused", 403, 399, 1206, 1294, 399},
        // From 400 the first candidate, 405, is 2 px past it: walks on.
        {"a step 2 past a wall is taken", 403, 400, 1206, 1294, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g({kFloor, {c.wallX, 1200, c.wallX, 1300}}, c.startX, c.startY);
        g.E->UpdateCamera(g.CamX, g.CamY); // the floor within the view from the first tick
        ASSERT_GT(g.TicksUntilOnGround(), 0);
        EXPECT_EQ(g.E->WalkerY, c.landY);
        g.Tick();
        ASSERT_EQ(g.E->WalkerY, 1300);
        g.Ticks(100, test::Right);
        EXPECT_EQ(g.E->WalkerX, c.endX);
    }
}

// A floor whose first end point lies on a wall's vertical, above the wall's
// lower end, is linked to pass that wall; stored before the wall it is not.
TEST(WalkerTest, PassWall) {
    const Seg lower{0, 1300, 1000, 1300};
    const Seg wall{400, 1200, 400, 1300};
    const Seg upper{400, 1250, 800, 1250};

    Game linked({lower, wall, upper}, 600);
    ASSERT_EQ(linked.E->GetLine(2)->LeftPassWall, 1);
    Land(linked);
    ASSERT_EQ(linked.E->WalkerY, 1250);
    linked.Ticks(60, test::Left);
    EXPECT_EQ(linked.E->WalkerX, 300); // walked through and dropped to the lower floor
    EXPECT_EQ(linked.E->WalkerY, 1300);

    Game unlinked({lower, upper, wall}, 600);
    ASSERT_EQ(unlinked.E->GetLine(1)->LeftPassWall, -1);
    Land(unlinked);
    unlinked.Ticks(60, test::Left);
    EXPECT_EQ(unlinked.E->WalkerX, 410);
    EXPECT_EQ(unlinked.E->WalkerY, 1250);
}

TEST(WalkerTest, StepUpLimits) {
    struct Case {
        int32_t rise;
        bool wall;
        const char* outcome; // "up", "falls", "stopped"
    };
    const Case cases[] = {
        {0, false, "up"},     {1, false, "up"},     {7, false, "up"},      {8, false, "falls"},
        {11, false, "falls"}, {12, false, "falls"}, {12, true, "stopped"}, {30, true, "stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rise << (c.wall ? " with wall" : ""));
        const int32_t top = 1300 - c.rise;
        Game g =
            c.wall ? Game({{0, 1300, 400, 1300}, {400, top, 1000, top}, {400, 1300, 400, top}}, 300)
                   : Game({{0, 1300, 400, 1300}, {400, top, 1000, top}}, 300);
        Land(g);
        g.Ticks(40, test::Right);
        const std::string outcome = c.outcome;
        if (outcome == "up") {
            EXPECT_EQ(g.E->WalkerX, 500);
            EXPECT_EQ(g.E->WalkerY, top);
            EXPECT_EQ(g.E->StandLine, 1);
        } else if (outcome == "falls") {
            EXPECT_FALSE(g.E->OnGround);
            EXPECT_GT(g.E->WalkerY, 1300);
        } else {
            EXPECT_EQ(g.E->WalkerX, 390);
            EXPECT_EQ(g.E->WalkerY, 1300);
        }
    }
}

TEST(WalkerTest, SlopeGroundRoundsTiesToEvenAndLagsOneTick) {
    // y of the slope at x is (13000 - x) / 10, rounded half to even.
    const auto ground = [](int32_t x) {
        const int32_t q = 13000 - x;
        int32_t r = q / 10;
        const int32_t rem = q % 10;
        if (rem > 5 || (rem == 5 && r % 2 != 0)) {
            r += 1;
        }
        return r;
    };
    Game g({{0, 1300, 1000, 1200}}, 100, 1250);
    Land(g);
    ASSERT_EQ(g.E->WalkerY, 1290);
    int32_t previousGround = g.E->GroundY;
    for (int i = 0; i < 60; ++i) {
        g.Tick(test::Right);
        const int32_t x = g.E->WalkerX;
        ASSERT_EQ(x, 105 + 5 * i);
        EXPECT_EQ(g.E->WalkerY, previousGround) << "the foot holds last tick's ground";
        EXPECT_EQ(g.E->GroundY, ground(x)) << "x " << x;
        previousGround = g.E->GroundY;
    }
    // The two ties of the first ticks: 1289.5 goes up, 1288.5 goes down.
    Game h({{0, 1300, 1000, 1200}}, 100, 1250);
    Land(h);
    h.Tick(test::Right);
    EXPECT_EQ(h.E->GroundY, 1290);
    h.Tick(test::Right);
    h.Tick(test::Right);
    EXPECT_EQ(h.E->WalkerX, 115);
    EXPECT_EQ(h.E->GroundY, 1288);
    // A walker that stops stands exactly on the line one tick later.
    h.Tick();
    EXPECT_EQ(h.E->WalkerY, 1288);
}

TEST(WalkerTest, NoLineInReachMeansFallingForever) {
    Game g({kFloor}, 5000);
    g.Ticks(200);
    EXPECT_FALSE(g.E->OnGround);
    EXPECT_EQ(g.E->StandLine, -1);
    EXPECT_EQ(g.E->WalkerY, 1206 + 200 * 4);
}

TEST(WalkerTest, LastLineInTheWindowWins) {
    // Two floors 5 px apart: once the foot is within reach of both, the one
    // stored later wins, though the other is nearer.
    Game g({{0, 1295, 2000, 1295}, {0, 1300, 2000, 1300}});
    ASSERT_GT(g.TicksUntilOnGround(), 0);
    EXPECT_EQ(g.E->StandLine, 0); // at 1290 only the upper floor is in reach
    g.Tick();
    EXPECT_EQ(g.E->WalkerY, 1295);
    EXPECT_EQ(g.E->StandLine, 1);
    EXPECT_EQ(g.E->GroundY, 1300);
    g.Tick();
    EXPECT_EQ(g.E->WalkerY, 1300);
    EXPECT_EQ(g.E->StandLine, 1);
}

TEST(WalkerTest, GroundScanPassesOverZeroLengthLines) {
    // Right after a floor that caught the foot, a zero-length line would keep
    // the floor's distance and reach a division by zero; it is passed over.
    // So is a vertical line whose wall flag went stale through direct writes.
    Game g({kFloor, {160, 1300, 160, 1300}, {100, 1250, 100, 1250}});
    Land(g);
    EXPECT_EQ(g.E->StandLine, 0);
    EXPECT_EQ(g.E->WalkerY, 1300);

    CLine* stale = g.E->GetLine(2);
    stale->Y2 = 1350; // vertical, yet IsWall stays false
    ASSERT_FALSE(stale->IsWall);
    g.Ticks(5, test::Left);
    EXPECT_EQ(g.E->StandLine, 0);
    EXPECT_EQ(g.E->WalkerX, 135);
}

TEST(WalkerTest, IsNearView) {
    CEngine e;
    e.ViewX = 1000;
    e.ViewY = 2000;
    e.ViewWidth = 640;
    e.ViewHeight = 480;
    struct Case {
        Seg s;
        bool near;
    };
    const Case cases[] = {
        {{1000, 2000, 1100, 2000}, true},
        {{900, 2100, 999, 2100}, false}, // wholly left
        {{900, 2100, 1000, 2100}, true}, // reaches the left edge
        {{1672, 2100, 1700, 2100}, true},
        {{1673, 2100, 1700, 2100}, false}, // more than 32 px right
        {{1100, 2481, 1200, 2481}, false}, // below
        {{1100, 2480, 1200, 2481}, true},
        {{1100, 1935, 1200, 1935}, false}, // more than 64 px above
        {{1100, 1936, 1200, 1935}, true},
        {{0, 0, 5000, 5000}, true}, // crosses the view, ends outside
        // Differences that would overflow 32 bits.
        {{INT32_MAX, 2100, INT32_MAX, 2100}, false},
        {{INT32_MIN, 2100, INT32_MIN, 2100}, false},
        {{1100, INT32_MIN, 1100, INT32_MIN}, false},
        {{1100, INT32_MAX, 1100, INT32_MAX}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.s.X1 << "," << c.s.Y1 << " " << c.s.X2 << "," << c.s.Y2);
        e.Clear();
        test::AddSegs(e, {c.s});
        EXPECT_EQ(e.IsNearView(0), c.near);
    }
    e.Clear();
    test::AddSegs(e, {{INT32_MIN, -1, INT32_MIN, -1}});
    e.ViewX = INT32_MAX;
    EXPECT_FALSE(e.IsNearView(0));
    e.ViewX = INT32_MIN;
    e.ViewY = INT32_MIN;
    e.ViewWidth = INT32_MAX;
    e.ViewHeight = INT32_MAX;
    EXPECT_TRUE(e.IsNearView(0));
}

TEST(GeometryTest, IntersectLines) {
    struct Case {
        const char* name;
        int32_t a[4], b[4];
        bool hit;
        int32_t x, y;
    };
    const Case cases[] = {
        {"wall at the probe height",
         {400, 1200, 400, 1300},
         {395, 1288, 445, 1288},
         true,
         400,
         1288},
        {"probe segment pointing left",
         {400, 1300, 400, 1200},
         {405, 1288, 355, 1288},
         true,
         400,
         1288},
        {"ground under a slope, tie up",
         {105, 1190, 105, 1322},
         {0, 1300, 1000, 1200},
         true,
         105,
         1290},
        {"ground under a slope, tie down",
         {115, 1190, 115, 1322},
         {0, 1300, 1000, 1200},
         true,
         115,
         1288},
        {"y is that of B at the rounded x", {0, 0, 10, 10}, {0, 30, 3, 0}, true, 3, 0}, // x 2.73
        {"parallel", {0, 0, 100, 0}, {0, 5, 100, 5}, false, 0, 0},
        {"the same line", {0, 0, 100, 10}, {0, 0, 100, 10}, false, 0, 0},
        {"B vertical", {0, 0, 100, 0}, {50, -5, 50, 5}, false, 0, 0},
        {"B of zero length", {0, 0, 0, 100}, {7, 7, 7, 7}, false, 0, 0},
        {"crossing beyond the int32 plane", {0, 0, 1 << 30, 1}, {0, 4, 10, 4}, false, 0, 0},
        {"corners of the plane, exactly",
         {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX},
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN},
         true,
         INT32_MAX,
         INT32_MIN},
        {"diagonals of the plane",
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
         {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN},
         true,
         0,
         -1}, // x is -0.5, a tie: to the even 0
    };
    CEngine e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t x = 777;
        int32_t y = 888;
        const bool hit =
            e.IntersectLines(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3], x, y);
        EXPECT_EQ(hit, c.hit);
        if (c.hit) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, 777); // no hit leaves the results alone
            EXPECT_EQ(y, 888);
        }
    }
}

TEST(GeometryTest, DistanceToLine) {
    struct Case {
        const char* name;
        int32_t px, py;
        Seg s;
        int32_t d;
    };
    const Case cases[] = {
        {"above a floor is positive", 160, 1294, {0, 1300, 2000, 1300}, 6},
        {"below is negative", 160, 1306, {0, 1300, 2000, 1300}, -6},
        {"either end first", 160, 1294, {2000, 1300, 0, 1300}, 6},
        {"span ends are inside", 2000, 1294, {0, 1300, 2000, 1300}, 6},
        {"beyond the end, above", 2001, 1294, {0, 1300, 2000, 1300}, 100},
        {"beyond the end, below", -1, 1306, {2000, 1300, 0, 1300}, -100},
        {"beyond the end, on the line", 2100, 1300, {0, 1300, 2000, 1300}, 200},
        {"perpendicular on a slope", 100, 1282, {0, 1300, 1000, 1200}, 8}, // 7.96
        {"saturates far below",
         0,
         INT32_MAX,
         {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN},
         INT32_MIN},
        {"saturates far above",
         0,
         INT32_MIN,
         {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX},
         INT32_MAX},
        {"exact across the plane", 5, 999, {INT32_MIN, 1000, INT32_MAX, 1000}, 1},
    };
    CEngine e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t d = 12345;
        e.DistanceToLine(c.px, c.py, c.s.X1, c.s.Y1, c.s.X2, c.s.Y2, d);
        EXPECT_EQ(d, c.d);
    }
    int32_t d = 55;
    e.DistanceToLine(0, 0, 10, 0, 10, 100, d); // X1 = X2: left as it was
    EXPECT_EQ(d, 55);
    e.DistanceToLine(0, 0, 10, 10, 10, 10, d);
    EXPECT_EQ(d, 55);
}

// Positions at the edges of the int32 plane: every sum saturates, nothing wraps
// the walker to the other side.
TEST(WalkerTest, ExtremeCoordinatesSaturate) {
    // A floor across the whole plane, the walker near its right end.
    Game g({{INT32_MIN, 1000, INT32_MAX, 1000}}, INT32_MAX - 12, 990);
    EXPECT_EQ(g.E->LevelWidth, INT32_MAX); // X2 + 32 saturates
    Land(g);
    EXPECT_EQ(g.E->WalkerY, 1000);
    g.Ticks(5, test::Right);
    EXPECT_EQ(g.E->WalkerX, INT32_MAX);
    EXPECT_TRUE(g.E->OnGround);
    EXPECT_EQ(g.E->WalkerY, 1000);
    EXPECT_EQ(g.CamX, INT32_MAX - 640);

    // Left end of the plane.
    Game h({{INT32_MIN, 1000, INT32_MAX, 1000}}, INT32_MIN + 3, 990);
    Land(h);
    h.Ticks(3, test::Left);
    EXPECT_EQ(h.E->WalkerX, INT32_MIN);
    EXPECT_EQ(h.CamX, 0);

    // Falling at the bottom of the plane stays at its bottom.
    Game f({}, 0, INT32_MAX - 5);
    f.Ticks(3);
    EXPECT_EQ(f.E->WalkerY, INT32_MAX);
    EXPECT_FALSE(f.E->OnGround);

    // Rising at the top of the plane, from a floor at its top.
    Game r({{-100, INT32_MIN + 4, 100, INT32_MIN + 4}}, 0, INT32_MIN + 4);
    r.E->ViewY = INT32_MIN; // as if the camera had followed
    r.E->ViewX = -320;
    r.Tick();
    ASSERT_TRUE(r.E->OnGround);
    r.Ticks(10, test::Up);
    EXPECT_EQ(r.E->WalkerY, INT32_MIN);
    EXPECT_TRUE(r.E->Jumping);

    // A huge speed or step saturates too.
    Game s({}, INT32_MIN + 10, 0);
    s.E->WalkSpeed = INT32_MAX;
    s.E->VerticalStep = INT32_MAX;
    s.Tick(test::Right);
    EXPECT_EQ(s.E->WalkerX, 9); // INT32_MIN + 10 + INT32_MAX
    EXPECT_EQ(s.E->WalkerY, INT32_MAX);
    s.Tick(test::Right);
    EXPECT_EQ(s.E->WalkerX, INT32_MAX);
}
