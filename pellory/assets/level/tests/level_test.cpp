// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped level, loaded exactly as the game loads it: the walker lands,
// every floor can be reached, the summit also without the lift, every floor
// leads back to the meadow, nothing lets the walker fall out of the level,
// every tile is drawn whenever any of it can show, and the gates work as laid
// out.
#include "reach.h"

#include "game_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

namespace {

using reach::Game;

std::string Describe(const CLine& L) {
    return std::to_string(L.Index) + ":(" + std::to_string(L.X1) + "," + std::to_string(L.Y1) +
           ")-(" + std::to_string(L.X2) + "," + std::to_string(L.Y2) + ")";
}

double SecondsSince(std::chrono::steady_clock::time_point Began) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();
}

// The search from the game's start, run once for the tests that need it.
const reach::Result& FullSearch() {
    static const reach::Result r = [] {
        const auto began = std::chrono::steady_clock::now();
        reach::Result s = reach::Search(std::string(PELLORY_LEVEL_MAP));
        std::printf("search from the start: %lld states, %lld frames, %.1f s%s\n",
                    static_cast<long long>(s.Nodes), static_cast<long long>(s.Frames),
                    SecondsSince(began), s.Truncated ? " (stopped at the limit)" : "");
        return s;
    }();
    return r;
}

// The start area: the meadow's floors, left of the elevator's shaft and
// above the cave (its ground, crates, hill, knoll and bars).
bool InMeadow(CLines& Lines, const CLine& L) {
    const CLine& shaft = *Lines.GetLine(pellory::Elevator.LineIndex);
    return IsFloor(L) && std::max(L.X1, L.X2) <= std::min(shaft.X1, shaft.X2) &&
           std::max(L.Y1, L.Y2) <= pellory::StartY + 100 && L.Index != pellory::Elevator.LineIndex;
}

void Hold(Game& G, pellory::FrameKeys Keys, int Frames) {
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
    Hold(G, pellory::NoKeys, 4);
    ASSERT_TRUE(e.OnGround) << "no floor at (" << X << ", " << Y << ")";
    ASSERT_EQ(e.WalkerY, Y);
}

TEST(Level, WalkerFallsFromTheStartOntoAFloor) {
    Game g(PELLORY_LEVEL_MAP);
    CEngine& e = g.Engine;
    int frames = 0;
    while (!e.OnGround && frames < 60) {
        g.Frame(pellory::NoKeys);
        ++frames;
    }
    ASSERT_TRUE(e.OnGround) << "still falling at y " << e.WalkerY;
    ASSERT_GE(e.StandLine, 0);
    const CLine& floor = *e.GetLine(e.StandLine);
    EXPECT_TRUE(IsFloor(floor));
    EXPECT_EQ(e.WalkerX, 160);
    // One more frame puts the foot on the floor itself.
    g.Frame(pellory::NoKeys);
    EXPECT_EQ(e.WalkerY, floor.Y1);
    std::printf("landed on line %d at y %d after %d frames\n", e.StandLine, e.WalkerY, frames);
}

TEST(Level, EveryFloorCanBeReachedAndNothingFallsOut) {
    const reach::Result& r = FullSearch();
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
            missing += " " + Describe(l);
        }
    }
    std::printf("floors stood on: %d of %d\n", reached, floors);
    EXPECT_FALSE(r.Truncated);
    EXPECT_EQ(r.Escapes, 0) << (r.Falls.empty() ? std::string() : reach::Describe(r.Falls.front()));
    EXPECT_EQ(reached, floors) << "never stood on:" << missing;

    // The route kept for a floor found last (the deepest of the search)
    // plays back from the start onto that floor.
    ASSERT_FALSE(r.LandedOrder.empty());
    const int32_t last = r.LandedOrder.back();
    Game g(PELLORY_LEVEL_MAP);
    const std::vector<pellory::FrameKeys> route = reach::Route(r, last);
    for (const pellory::FrameKeys k : route) {
        g.Frame(k);
    }
    EXPECT_EQ(g.Engine.StandLine, last) << "after " << route.size() << " frames";
}

// The summit is the highest floor. Standing on the lift ends a route, so the
// lift never starts and nothing is reached by riding it.
TEST(Level, SummitCanBeReachedWithoutRidingTheLift) {
    CLines lines;
    lines.LoadFromFile(PELLORY_LEVEL_MAP);
    int32_t summit = -1;
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        const CLine& l = *lines.GetLine(i);
        if (IsFloor(l) && i != pellory::Lift.LineIndex && i != pellory::Elevator.LineIndex &&
            (summit < 0 || std::max(l.Y1, l.Y2) <
                               std::max(lines.GetLine(summit)->Y1, lines.GetLine(summit)->Y2))) {
            summit = i;
        }
    }
    ASSERT_GE(summit, 0);

    const auto began = std::chrono::steady_clock::now();
    reach::Options o;
    o.Forbidden = pellory::Lift.LineIndex;
    const reach::Result r = reach::Search(std::string(PELLORY_LEVEL_MAP), o);
    std::printf("search without the lift: %lld states, %lld frames, %.1f s\n",
                static_cast<long long>(r.Nodes), static_cast<long long>(r.Frames),
                SecondsSince(began));
    EXPECT_FALSE(r.Truncated);
    EXPECT_EQ(r.Escapes, 0) << (r.Falls.empty() ? std::string() : reach::Describe(r.Falls.front()));
    EXPECT_FALSE(r.Landed[static_cast<std::size_t>(pellory::Lift.LineIndex)].has_value());
    EXPECT_TRUE(r.Stood[static_cast<std::size_t>(summit)])
        << "the summit " << Describe(*lines.GetLine(summit)) << " needs the lift";
}

// From the first landed state the search found on each floor (one state a
// floor stands for all of them: the platforms' phase is the one it had), a
// search reaches the meadow, or a floor already shown to lead there.
TEST(Level, FromEveryFloorTheWalkerCanGetBackToTheMeadow) {
    const reach::Result& all = FullSearch();
    CLines lines;
    lines.LoadFromFile(PELLORY_LEVEL_MAP);
    std::vector<bool> good(static_cast<std::size_t>(lines.LineCount), false);
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        good[static_cast<std::size_t>(i)] = InMeadow(lines, *lines.GetLine(i));
    }
    ASSERT_FALSE(all.LandedOrder.empty());
    ASSERT_TRUE(good[static_cast<std::size_t>(all.LandedOrder.front())])
        << "the floor the walker lands on from the start is in the meadow";

    const auto began = std::chrono::steady_clock::now();
    int64_t frames = 0;
    int searched = 0;
    std::string stuck;
    for (const int32_t line : all.LandedOrder) {
        if (good[static_cast<std::size_t>(line)]) {
            continue;
        }
        reach::Options o;
        o.MaxFrames = 40000;
        o.Goal = &good;
        const reach::Result r = reach::Search(std::string(PELLORY_LEVEL_MAP), o,
                                              &*all.Landed[static_cast<std::size_t>(line)]);
        frames += r.Frames;
        ++searched;
        if (r.GoalReached) {
            good[static_cast<std::size_t>(line)] = true;
        } else {
            stuck += " " + Describe(*lines.GetLine(line));
        }
    }
    std::printf("searches back to the meadow: %d, %lld frames, %.1f s\n", searched,
                static_cast<long long>(frames), SecondsSince(began));
    EXPECT_TRUE(stuck.empty()) << "no way back from:" << stuck;
    std::string unproven;
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        if (IsFloor(*lines.GetLine(i)) && !good[static_cast<std::size_t>(i)]) {
            unproven += " " + Describe(*lines.GetLine(i));
        }
    }
    EXPECT_TRUE(unproven.empty()) << "floors without a landed state to search from:" << unproven;
}

// The width and height of tile picture Index, from its bitmap's header.
std::pair<int32_t, int32_t> TileSize(int32_t Index) {
    char name[32];
    std::snprintf(name, sizeof name, "/pspr%02d.bmp", static_cast<int>(Index));
    std::ifstream in(std::string(PELLORY_ART_DIR) + name, std::ios::binary);
    std::array<unsigned char, 26> h{};
    in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(h.size()));
    EXPECT_TRUE(in && h[0] == 'B' && h[1] == 'M') << name;
    auto i32 = [&](std::size_t at) {
        return static_cast<int32_t>(
            static_cast<uint32_t>(h[at]) | (static_cast<uint32_t>(h[at + 1]) << 8) |
            (static_cast<uint32_t>(h[at + 2]) << 16) | (static_cast<uint32_t>(h[at + 3]) << 24));
    };
    const int32_t height = i32(22);
    return {i32(18), height < 0 ? -height : height};
}

// The game draws a line's tile only while the engine's view test passes for
// the line's end points. Over every view position the camera can take, a
// tile of which any pixel is on the screen must pass that test. The test
// looks at x and y apart, so from one position where the tile shows each
// axis is swept with the other held.
TEST(Level, EveryTileIsDrawnWheneverAnyOfItIsOnTheScreen) {
    Game g(PELLORY_LEVEL_MAP);
    CEngine& e = g.Engine;
    const int32_t maxViewX = e.LevelWidth - e.ViewWidth;
    const int32_t maxViewY = e.LevelHeight + 32 - e.ViewHeight;
    ASSERT_GT(maxViewX, 0);
    ASSERT_GT(maxViewY, 0);
    std::array<std::pair<int32_t, int32_t>, 26> sizes{};
    for (int32_t t = 0; t < 26; ++t) {
        sizes[static_cast<std::size_t>(t)] = TileSize(t);
    }
    auto shows = [](int32_t View, int32_t Screen, int32_t At, int32_t Size) {
        return At + Size > View && At < View + Screen;
    };
    std::string faults;
    int32_t right = 0;
    int32_t bottom = 0;
    for (int32_t i = 0; i < e.LineCount; ++i) {
        const CLine& l = *e.GetLine(i);
        ASSERT_TRUE(l.TileIndex >= 0 && l.TileIndex < 26) << Describe(l);
        const auto [w, h] = sizes[static_cast<std::size_t>(l.TileIndex)];
        right = std::max(right, l.TileX + w);
        bottom = std::max(bottom, l.TileY + h);
        const int32_t x0 = std::clamp(l.TileX, 0, maxViewX);
        const int32_t y0 = std::clamp(l.TileY, 0, maxViewY);
        if (!shows(x0, e.ViewWidth, l.TileX, w) || !shows(y0, e.ViewHeight, l.TileY, h)) {
            continue; // the camera never shows it
        }
        auto check = [&](int32_t X, int32_t Y) {
            e.ViewX = X;
            e.ViewY = Y;
            if (!e.IsNearView(i)) {
                faults += "\n  " + Describe(l) + ": tile at (" + std::to_string(l.TileX) + "," +
                          std::to_string(l.TileY) + ") not drawn with the view at (" +
                          std::to_string(X) + "," + std::to_string(Y) + ")";
                return false;
            }
            return true;
        };
        if (!check(x0, y0)) {
            continue;
        }
        for (int32_t x = 0; x <= maxViewX; ++x) {
            if (shows(x, e.ViewWidth, l.TileX, w) && !check(x, y0)) {
                break;
            }
        }
        for (int32_t y = 0; y <= maxViewY; ++y) {
            if (shows(y, e.ViewHeight, l.TileY, h) && !check(x0, y)) {
                break;
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
    // No strip of nothing past the pictures at the level's right and bottom
    // ends, where the view stops.
    EXPECT_EQ(right, e.LevelWidth);
    EXPECT_EQ(bottom, e.LevelHeight + 32);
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
                g.Frame(pellory::LeftKey);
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
        Hold(g, pellory::RightKey, 40);
        // A step is refused when it would end up to 8 px short of the wall.
        EXPECT_GE(g.Engine.WalkerX, gate - 13);
        EXPECT_LE(g.Engine.WalkerX, gate - 9);
    }
}

// Wherever a walker stops inside a gate, it walks out again either way: no
// place hides it with only a jump to get out.
TEST(Level, AWalkerStoppedInsideAGateWalksOutToTheRight) {
    for (const int32_t gate : {1888, 4288}) {
        for (int32_t phase = 0; phase < 5; ++phase) {
            SCOPED_TRACE("gate at " + std::to_string(gate) + ", phase " + std::to_string(phase));
            Game g(PELLORY_LEVEL_MAP);
            CEngine& e = g.Engine;
            StandAt(g, gate + 32 + 40 + phase, 1280);
            for (int i = 0; i < 40 && !(e.WalkerX > gate && e.WalkerX < gate + 32); ++i) {
                g.Frame(pellory::LeftKey);
            }
            ASSERT_TRUE(e.WalkerX > gate && e.WalkerX < gate + 32) << "at x " << e.WalkerX;
            Hold(g, pellory::NoKeys, 2);
            Hold(g, pellory::RightKey, 20);
            EXPECT_TRUE(e.OnGround);
            EXPECT_EQ(e.WalkerY, 1280);
            EXPECT_GE(e.WalkerX, gate + 32 + 60);
        }
    }
}

// The tall crate on the ridge (3 blocks at 2176..2208) stops a walk from
// either side, and a running jump clears it.
TEST(Level, TallCrateMustBeJumped) {
    struct Case {
        int32_t FromX;
        pellory::FrameKeys Keys;
        int32_t Low, High; // where the walker ends up after 60 frames
    };
    const Case cases[] = {
        // A step is refused when it would end up to 8 px short of a wall.
        {2100, pellory::RightKey, 2176 - 13, 2176 - 9},
        {2290, pellory::LeftKey, 2208 + 9, 2208 + 13},
        {2100, pellory::RightKey | pellory::JumpKey, 2209, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.FromX) + " keys " + std::to_string(c.Keys.Byte()));
        Game g(PELLORY_LEVEL_MAP);
        StandAt(g, c.FromX, 1280);
        Hold(g, c.Keys, 60);
        EXPECT_GE(g.Engine.WalkerX, c.Low);
        EXPECT_LE(g.Engine.WalkerX, c.High);
    }
}

} // namespace
