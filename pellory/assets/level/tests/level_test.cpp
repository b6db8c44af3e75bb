// The shipped level, loaded exactly as the game loads it: the walker lands,
// every floor can be reached, nothing lets the walker fall out of the level,
// and the walk-through gates and the two platforms work as laid out.
#include "level_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using level::Game;

bool IsFloor(const CLine& L) {
    return !L.IsWall && !(L.X1 == L.X2 && L.Y1 == L.Y2);
}

void Hold(Game& G, unsigned Keys, int Frames) {
    for (int i = 0; i < Frames; ++i) {
        G.Frame(Keys);
    }
}

// Puts the walker down standing at x on the floor at y (it lands within a
// few frames) and clears the jump state, as after a plain walk.
void StandAt(Game& G, int32_t X, int32_t Y) {
    CEngine& e = G.Engine;
    e.WalkerX = X;
    e.WalkerY = Y - 4;
    e.OnGround = false;
    e.Jumping = false;
    e.JumpTicks = 0;
    e.VerticalStep = 4;
    e.CarrierLine = -1;
    Hold(G, level::NoKey, 4);
    ASSERT_TRUE(e.OnGround) << "no floor at (" << X << ", " << Y << ")";
    ASSERT_EQ(e.WalkerY, Y);
}

TEST(Level, WalkerFallsFromTheStartOntoAFloor) {
    Game g(PELLORY_LEVEL_MAP);
    CEngine& e = g.Engine;
    int frames = 0;
    while (!e.OnGround && frames < 60) {
        g.Frame(level::NoKey);
        ++frames;
    }
    ASSERT_TRUE(e.OnGround) << "still falling at y " << e.WalkerY;
    ASSERT_GE(e.StandLine, 0);
    const CLine& floor = *e.GetLine(e.StandLine);
    EXPECT_TRUE(IsFloor(floor));
    EXPECT_EQ(e.WalkerX, 160);
    // One more frame puts the foot on the floor itself.
    g.Frame(level::NoKey);
    EXPECT_EQ(e.WalkerY, floor.Y1);
    std::printf("landed on line %d at y %d after %d frames\n", e.StandLine, e.WalkerY, frames);
}

TEST(Level, EveryFloorCanBeReachedAndNothingFallsOut) {
    const auto began = std::chrono::steady_clock::now();
    const level::SearchResult r = level::SearchReachable(PELLORY_LEVEL_MAP, 200000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    CLines lines;
    lines.LoadFromFile(PELLORY_LEVEL_MAP);
    int floors = 0;
    int reached = 0;
    std::string missing;
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        const CLine& l = *lines.GetLine(i);
        if (!IsFloor(l)) {
            continue;
        }
        ++floors;
        if (r.Stood[static_cast<std::size_t>(i)]) {
            ++reached;
        } else {
            missing += " " + std::to_string(i) + ":(" + std::to_string(l.X1) + "," +
                       std::to_string(l.Y1) + ")-(" + std::to_string(l.X2) + "," +
                       std::to_string(l.Y2) + ")";
        }
    }
    std::printf("search: %lld states, %lld frames, %.1f s%s; floors stood on: %d of %d\n",
                static_cast<long long>(r.Nodes), static_cast<long long>(r.Frames), seconds,
                r.Truncated ? " (stopped at the limit)" : "", reached, floors);
    EXPECT_FALSE(r.Truncated);
    EXPECT_EQ(r.Escapes, 0) << r.FirstEscape;
    EXPECT_EQ(reached, floors) << "never stood on:" << missing;
}

// The two cross-braced gates (block stacks at x..x+32 on the ground at
// 1280): walking left the walker goes through at floor level, whatever its x
// is modulo its 5 px step; walking right it is stopped by the left wall.
TEST(Level, GatesLetTheWalkerThroughLeftwardsOnly) {
    for (const int32_t gate : {1888, 4288}) {
        for (int32_t phase = 0; phase < 5; ++phase) {
            SCOPED_TRACE("gate at " + std::to_string(gate) + ", phase " + std::to_string(phase));
            Game g(PELLORY_LEVEL_MAP);
            StandAt(g, gate + 32 + 40 + phase, 1280);
            bool inside = false;
            for (int i = 0; i < 40; ++i) {
                g.Frame(level::LeftKey);
                ASSERT_TRUE(g.Engine.OnGround) << "at x " << g.Engine.WalkerX;
                ASSERT_EQ(g.Engine.WalkerY, 1280);
                inside = inside || (g.Engine.WalkerX > gate && g.Engine.WalkerX < gate + 32);
            }
            EXPECT_TRUE(inside);
            EXPECT_LT(g.Engine.WalkerX, gate - 100);
        }
        SCOPED_TRACE("gate at " + std::to_string(gate) + " from the left");
        Game g(PELLORY_LEVEL_MAP);
        StandAt(g, gate - 60, 1280);
        Hold(g, level::RightKey, 40);
        // A step is refused when it would end up to 8 px short of the wall.
        EXPECT_GE(g.Engine.WalkerX, gate - 13);
        EXPECT_LE(g.Engine.WalkerX, gate - 9);
    }
}

// The tall crate on the ridge (3 blocks at 2176..2208) stops a walk from
// either side, and a running jump clears it.
TEST(Level, TallCrateMustBeJumped) {
    struct Case {
        int32_t FromX;
        unsigned Keys;
        int32_t Low, High; // where the walker ends up after 60 frames
    };
    const Case cases[] = {
        // A step is refused when it would end up to 8 px short of a wall.
        {2100, level::RightKey, 2176 - 13, 2176 - 9},
        {2290, level::LeftKey, 2208 + 9, 2208 + 13},
        {2100, level::RightKey | level::UpKey, 2209, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.FromX) + " keys " + std::to_string(c.Keys));
        Game g(PELLORY_LEVEL_MAP);
        StandAt(g, c.FromX, 1280);
        Hold(g, c.Keys, 60);
        EXPECT_GE(g.Engine.WalkerX, c.Low);
        EXPECT_LE(g.Engine.WalkerX, c.High);
    }
}

} // namespace
