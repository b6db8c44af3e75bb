// SPDX-License-Identifier: GPL-3.0-or-later
// The search on small hand-made levels whose answer can be seen at a glance.
// A standing jump rises 128 px (CEngine::JumpRiseTicks ticks of JumpStep) and
// carries 160 px sideways; the lift rises 3 px a frame and moves 2 px right
// while it carries the walker.
#include "reach.h"

#include "game_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace {

struct Rec {
    int32_t X1, Y1, X2, Y2;
};

// A map of these lines in order; with a lift, zero-length lines fill up to
// the platforms' positions, and the elevator is put far to the right.
std::vector<uint8_t> Level(const std::vector<Rec>& Lines, std::optional<Rec> Lift = {}) {
    CLines l;
    for (const Rec& r : Lines) {
        l.AddLine({r.X1, r.Y1}, {r.X2, r.Y2});
    }
    if (Lift) {
        while (l.LineCount < pellory::Lift.LineIndex) {
            l.AddLine({0, 0}, {0, 0});
        }
        l.AddLine({Lift->X1, Lift->Y1}, {Lift->X2, Lift->Y2});
        l.AddLine({3000, 400}, {3100, 400});
    }
    return l.SaveToBytes();
}

std::vector<int32_t> Unreached(const std::vector<uint8_t>& Map, const reach::Result& R) {
    CLines l;
    l.LoadFromBytes(Map);
    return reach::UnreachedFloors(l, R);
}

// Each line's route, replayed from the same start, ends standing on it.
void ExpectRoutesLead(const std::vector<uint8_t>& Map, const reach::Result& R,
                      std::optional<reach::Point> Start) {
    for (int32_t line = 0; line < static_cast<int32_t>(R.Stood.size()); ++line) {
        if (!R.Stood[static_cast<std::size_t>(line)]) {
            continue;
        }
        reach::Game g(Map, Start);
        for (const pellory::FrameKeys k : reach::Route(R, line)) {
            g.Frame(k);
        }
        EXPECT_EQ(g.Engine.StandLine, line) << "route to line " << line;
    }
}

// A ground between two walls, a ledge 100 px up and, far from it, a floor
// 150 px up.
const Rec Ground{0, 400, 800, 400};
const Rec LeftWall{20, 0, 20, 400};
const Rec RightWall{780, 0, 780, 400};
constexpr reach::Point OnGround{100, 390};

TEST(Reach, AFloorAboveEveryJumpIsNotReached) {
    const auto map =
        Level({Ground, LeftWall, RightWall, {200, 250, 350, 250}, {650, 300, 750, 300}});
    reach::Options o;
    o.Start = OnGround;
    const reach::Result r = reach::Search(map, o);
    EXPECT_FALSE(r.Truncated);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(r.Escapes, 0);
    EXPECT_TRUE(r.Falls.empty());
    EXPECT_EQ(Unreached(map, r), std::vector<int32_t>{3});
    EXPECT_TRUE(r.Stood[4]);
    ExpectRoutesLead(map, r, o.Start);

    // Started on the high floor, the walker drops to everything.
    o.Start = reach::Point{300, 240};
    const reach::Result high = reach::Search(map, o);
    EXPECT_TRUE(Unreached(map, high).empty());
    ExpectRoutesLead(map, high, o.Start);
}

TEST(Reach, AStaircaseOfJumpsIsClimbed) {
    const auto map = Level({Ground,
                            LeftWall,
                            RightWall,
                            {200, 300, 260, 300},
                            {320, 200, 380, 200},
                            {440, 100, 500, 100}});
    reach::Options o;
    o.Start = OnGround;
    const reach::Result r = reach::Search(map, o);
    EXPECT_TRUE(Unreached(map, r).empty());
    EXPECT_EQ(r.Escapes, 0);
    ExpectRoutesLead(map, r, o.Start);
    // The top step is 300 px up: its route has at least three jumps.
    const std::vector<pellory::FrameKeys> route = reach::Route(r, 5);
    int takeOffs = 0;
    for (std::size_t i = 0; i < route.size(); ++i) {
        takeOffs += route[i].Jump() && (i == 0 || !route[i - 1].Jump());
    }
    EXPECT_GE(takeOffs, 3);
}

TEST(Reach, AFloorReachedOnlyByRidingTheLift) {
    // The lift starts at the ground's right end; the high floor is 300 px up
    // and right, where the lift passes.
    const auto map =
        Level({{0, 400, 300, 400}, LeftWall, {500, 100, 600, 100}}, Rec{300, 400, 400, 400});
    reach::Options o;
    o.Start = OnGround;
    const reach::Result r = reach::Search(map, o);
    EXPECT_FALSE(r.Truncated);
    EXPECT_TRUE(r.Stood[pellory::Lift.LineIndex]);
    EXPECT_TRUE(r.Stood[2]) << "the high floor from the lift";
    ExpectRoutesLead(map, r, o.Start);

    o.Forbidden = pellory::Lift.LineIndex;
    const reach::Result without = reach::Search(map, o);
    EXPECT_FALSE(without.Stood[2]);
    EXPECT_TRUE(without.Stood[0]);
}

TEST(Reach, APitIsWhereTheWalkerFallsOut) {
    // Two grounds with a 100 px gap between them and walls at the outer ends.
    const auto map = Level({{0, 400, 300, 400}, {400, 400, 800, 400}, LeftWall, RightWall});
    reach::Options o;
    o.Start = OnGround;
    const reach::Result r = reach::Search(map, o);
    EXPECT_TRUE(Unreached(map, r).empty()) << "a jump clears the gap";
    ASSERT_FALSE(r.Falls.empty());
    EXPECT_GT(r.Escapes, 0);
    for (const reach::Fall& f : r.Falls) {
        SCOPED_TRACE(reach::Describe(f));
        EXPECT_EQ(f.Way, reach::Fall::Below);
        // Its route leaves the level on its last frame, not before, and
        // goes down through the gap.
        reach::Game g(map, o.Start);
        const std::vector<pellory::FrameKeys> keys = reach::FallRoute(r, f);
        ASSERT_FALSE(keys.empty());
        for (const pellory::FrameKeys k : keys) {
            EXPECT_LE(g.Engine.WalkerY, g.Engine.LevelHeight + 200);
            const int32_t y = g.Engine.WalkerY;
            g.Frame(k);
            if (y <= 400 && g.Engine.WalkerY > 400) {
                EXPECT_GT(g.Engine.WalkerX, 300);
                EXPECT_LT(g.Engine.WalkerX, 400);
            }
        }
        EXPECT_EQ((reach::Point{g.Engine.WalkerX, g.Engine.WalkerY}), f.At);
    }
}

TEST(Reach, ReportsProgressAndStopsWhenCancelled) {
    const auto map = Level({Ground,
                            LeftWall,
                            RightWall,
                            {200, 300, 260, 300},
                            {320, 200, 380, 200},
                            {440, 100, 500, 100}});
    reach::Options o;
    o.Start = OnGround;
    std::vector<reach::Progress> seen;
    o.OnProgress = [&](const reach::Progress& p) { seen.push_back(p); };
    const reach::Result whole = reach::Search(map, o);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().Floors, 4);
    EXPECT_EQ(seen.back().FloorsStood, 4);
    EXPECT_EQ(seen.back().Frames, whole.Frames);

    std::atomic<bool> cancel{false};
    o.Cancel = &cancel;
    o.OnProgress = [&](const reach::Progress&) { cancel = true; };
    const reach::Result stopped = reach::Search(map, o);
    EXPECT_TRUE(stopped.Cancelled);
    EXPECT_FALSE(stopped.Truncated);
    EXPECT_LT(stopped.Frames, whole.Frames);
}

TEST(Reach, OneJumpLandsWhereTheEngineTakesIt) {
    const auto map = Level({Ground, LeftWall, RightWall, {550, 300, 650, 300}});
    const std::vector<reach::Landing> jumps = reach::JumpsFrom(map, {400, 400});
    ASSERT_EQ(jumps.size(), 3u);
    for (const reach::Landing& j : jumps) {
        EXPECT_TRUE(j.Landed);
        EXPECT_EQ(j.At.Y, 400);
        EXPECT_EQ(j.Line, 0);
        const auto top = std::min_element(j.Path.begin(), j.Path.end(),
                                          [](auto a, auto b) { return a.Y < b.Y; });
        EXPECT_EQ(top->Y, 400 - CEngine::JumpRiseTicks * CEngine::JumpStep);
    }
    EXPECT_EQ(jumps[0].At.X, 400);
    EXPECT_LT(jumps[1].At.X, 400);
    EXPECT_GT(jumps[2].At.X, 400);
    // Beside the ledge, a jump towards it lands on it.
    const std::vector<reach::Landing> up = reach::JumpsFrom(map, {520, 400});
    EXPECT_EQ(up[2].Line, 3);
    EXPECT_EQ(up[2].At.Y, 300);
    // Nothing under the point: no jumps.
    EXPECT_TRUE(reach::JumpsFrom(map, {400, 100}).empty());
}

TEST(Reach, LevelsWithoutPlatformsOrLinesAreSearched) {
    const reach::Result none = reach::Search(std::vector<uint8_t>{});
    EXPECT_TRUE(none.Stood.empty());
    EXPECT_EQ(none.Escapes, 1);
    const auto map = Level({Ground});
    reach::Options o;
    o.Start = OnGround;
    const reach::Result r = reach::Search(map, o);
    EXPECT_TRUE(r.Stood[0]);
    EXPECT_FALSE(r.Falls.empty());
}

} // namespace
