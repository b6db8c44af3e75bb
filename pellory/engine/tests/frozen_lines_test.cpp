// SPDX-License-Identifier: GPL-3.0-or-later
// FreezeLines only narrows what Probe looks at: an engine that promised to
// change no line but the movers' must tick exactly as one that scans all.
#include "level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace {

// Everything Probe and Step write, and the platforms' lines.
auto Fields(const CEngine& e) {
    const CLine& lift = *e.Lines[static_cast<std::size_t>(pellory::Lift.LineIndex)];
    const CLine& elevator = *e.Lines[static_cast<std::size_t>(pellory::Elevator.LineIndex)];
    return std::make_tuple(e.WalkerX, e.WalkerY, e.StandLine, e.CarrierLine, e.CarrierMover,
                           e.WallHitX, e.WallHitY, e.LeftFree, e.RightFree, e.Direction,
                           e.RightWallDistance, e.LeftWallDistance, e.GroundX, e.GroundY,
                           e.GroundDistance, e.OnGround, e.Jumping, e.JumpTicks, e.VerticalStep,
                           e.LeftWallLine, e.RightWallLine, e.ViewX, e.ViewY, lift.X1, lift.Y1,
                           elevator.Y1, elevator.Y2);
}

// A level wider and taller than many views: rows of short floors with gaps,
// slopes, walls and pass walls, lines that cross the whole level, lines
// stacked in one place (the last one wins), and both platforms.
void BuildLevel(CEngine& e) {
    uint32_t r = 12345;
    auto next = [&r](uint32_t n) {
        r = r * 1664525u + 1013904223u;
        return static_cast<int32_t>((r >> 8) % n);
    };
    e.AddLine({0, 4000}, {6000, 3990});   // under everything
    e.AddLine({-50, 100}, {-50, 4100});   // the left side
    e.AddLine({3000, -200}, {3000, 300}); // a wall across the top rows
    for (int32_t i = 0; e.LineCount < 600; ++i) {
        if (e.LineCount == pellory::Lift.LineIndex) {
            e.AddLine({700, 1500}, {820, 1500});
            continue;
        }
        if (e.LineCount == pellory::Elevator.LineIndex) {
            e.AddLine({2000, 1200}, {2080, 1200});
            continue;
        }
        const int32_t row = i / 30;
        const int32_t x = 200 * (i % 30) + next(60);
        const int32_t y = 300 + 130 * row + next(20);
        switch (next(8)) {
        case 0:
            e.AddLine({x, y - 60}, {x, y}); // a wall
            break;
        case 1:
            e.AddLine({x, y}, {x + 150, y - next(70)}); // a slope up
            break;
        case 2:
            e.AddLine({x, y}, {x + 140, y}); // two floors a few px apart
            e.AddLine({x + 20, y + next(8)}, {x + 160, y + next(8)});
            break;
        default:
            e.AddLine({x, y}, {x + 120 + next(60), y});
            break;
        }
    }
    e.RelinkAll();
}

// One engine scans every line, the other lists those near the view; the
// walker roams with random keys and is put down at random places (as the
// reach search restores states), the platforms' lines are written back, the
// view grows and shrinks. Every field must agree after every tick.
TEST(FrozenLinesTest, TicksExactlyAsTheFullScan) {
    test::Game full({});
    test::Game frozen({});
    for (test::Game* g : {&full, &frozen}) {
        g->E = std::make_unique<CEngine>();
        BuildLevel(*g->E);
        g->E->WalkerX = 300;
        g->E->WalkerY = 200;
        pellory::ConfigureEngine(*g->E);
        ASSERT_EQ(g->E->MoverCount, 2);
    }
    frozen.E->FreezeLines();

    uint32_t r = 99;
    auto next = [&r](uint32_t n) {
        r = r * 1664525u + 1013904223u;
        return static_cast<int32_t>((r >> 8) % n);
    };
    test::Keys keys;
    int stood = 0;
    int onLift = 0;
    for (int t = 0; t < 16000; ++t) {
        if (t % 12 == 0) {
            keys = {next(3) == 0, next(2) == 0, next(4) == 0};
        }
        if (t % 400 == 399) {
            const int32_t x = next(6200) - 100;
            const int32_t y = next(4000);
            const int32_t lift = next(200);
            const int32_t width = t % 2000 == 1999 ? 2000 + next(4000) : pellory::ViewWidth;
            for (test::Game* g : {&full, &frozen}) {
                CEngine& e = *g->E;
                e.WalkerX = x;
                e.WalkerY = y;
                e.OnGround = false;
                e.Jumping = false;
                CLine& l = *e.GetLine(pellory::Lift.LineIndex);
                l.Y1 = l.Y2 = 1500 - lift;
                e.ViewWidth = width;
            }
        }
        if (t % 400 == 199) {
            // The lift's line written back right under the walker, as a
            // restored state may put it, however far from where it was.
            for (test::Game* g : {&full, &frozen}) {
                CEngine& e = *g->E;
                CLine& l = *e.GetLine(pellory::Lift.LineIndex);
                l.X1 = e.WalkerX - 60;
                l.X2 = e.WalkerX + 60;
                l.Y1 = l.Y2 = e.WalkerY + 4;
            }
        }
        full.Tick(keys);
        frozen.Tick(keys);
        ASSERT_EQ(Fields(*full.E), Fields(*frozen.E)) << "tick " << t;
        stood += full.E->OnGround ? 1 : 0;
        onLift += full.E->StandLine == pellory::Lift.LineIndex ? 1 : 0;
    }
    // The walk must have stood on floors often, not fallen all the time.
    EXPECT_GT(stood, 4000);
    EXPECT_GT(onLift, 100);
}

// More lines or movers than the list was made for: it is made again.
TEST(FrozenLinesTest, AnAddedLineOrMoverIsSeen) {
    test::Game g({{100, 300, 400, 300}}, 200, 250);
    g.E->FreezeLines();
    g.Ticks(20);
    ASSERT_TRUE(g.E->OnGround);
    ASSERT_EQ(g.E->StandLine, 0);
    g.E->AddLine({100, 297}, {400, 297}); // a second floor in the window wins
    g.Tick();
    EXPECT_EQ(g.E->StandLine, 1);
    // A platform far outside the view, registered and then brought under the walker.
    g.E->AddLine({5000, 9000}, {5400, 9000});
    ASSERT_TRUE(g.E->AddMover(2, 0, 0, 0, 0, true, true));
    g.Tick();
    EXPECT_EQ(g.E->StandLine, 1);
    CLine& p = *g.E->GetLine(2);
    p.X1 = 100;
    p.X2 = 400;
    p.Y1 = p.Y2 = 296;
    g.Tick();
    EXPECT_EQ(g.E->StandLine, 2);
}

// The list keeps the end points of the lines that do not move: a load of
// another map with as many lines, or a line deleted and another added in its
// place, is seen all the same.
TEST(FrozenLinesTest, ALoadOrAReplacedLineIsSeen) {
    test::Game g({{100, 300, 400, 300}, {100, 200, 400, 200}}, 200, 250);
    g.E->FreezeLines();
    g.Ticks(20);
    ASSERT_EQ(g.E->StandLine, 0);
    g.E->DeleteLine(1);
    g.E->AddLine({100, 294}, {400, 294}); // now line 1 lies in the window
    g.Tick();
    EXPECT_EQ(g.E->StandLine, 1);
    CLines other;
    other.AddLine({100, 300}, {400, 300});
    other.AddLine({100, 800}, {400, 800});
    g.E->LoadFromBytes(other.SaveToBytes()); // line 1 gone from under the walker
    g.Tick();
    EXPECT_EQ(g.E->StandLine, 0);
}

} // namespace
