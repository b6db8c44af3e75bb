// SPDX-License-Identifier: GPL-3.0-or-later
// The search on small hand-made levels whose answer can be seen at a glance.
// A standing jump rises 128 px (CEngine::JumpRiseTicks ticks of JumpStep) and
// carries 160 px sideways; the lift rises 3 px a frame and moves 2 px right
// while it carries the walker.
#include "reach.h"
#include "why_not.h"

#include "game_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <vector>

namespace {

struct Rec {
    int32_t X1, Y1, X2, Y2;
};

// A map of these lines in order; with a lift, zero-length lines fill up to
// the platforms' positions, and the elevator is put far to the right unless
// given.
std::vector<uint8_t> Level(const std::vector<Rec>& Lines, std::optional<Rec> Lift = {},
                           Rec Elevator = {3000, 400, 3100, 400}) {
    CLines l;
    for (const Rec& r : Lines) {
        l.AddLine({r.X1, r.Y1}, {r.X2, r.Y2});
    }
    if (Lift) {
        while (l.LineCount < pellory::Lift.LineIndex) {
            l.AddLine({0, 0}, {0, 0});
        }
        l.AddLine({Lift->X1, Lift->Y1}, {Lift->X2, Lift->Y2});
        l.AddLine({Elevator.X1, Elevator.Y1}, {Elevator.X2, Elevator.Y2});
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

// A floor 20 px above the top of every jump from the ground: the explanation
// names the ground, the shortfall, and a move that, applied, is reached.
TEST(Reach, AFloorTooHighIsExplainedWithItsShortfallAndAWorkingAdvice) {
    constexpr int32_t Top = 400 - CEngine::JumpRiseTicks * CEngine::JumpStep; // the foot's highest
    const Rec high{200, Top - 20, 350, Top - 20};
    const auto map = Level({Ground, LeftWall, RightWall, high});
    reach::Options o;
    o.Start = OnGround;
    const reach::Result r = reach::Search(map, o);
    ASSERT_FALSE(r.Stood[3]);
    const reach::WhyNot w = reach::Explain(map, r, 3, o);
    SCOPED_TRACE(w.Text);
    EXPECT_EQ(w.Why, reach::WhyNot::ShortOfHeight);
    EXPECT_EQ(w.From, 0);
    EXPECT_EQ(w.ShortY, 20);
    EXPECT_EQ(w.ShortX, 0);
    EXPECT_NE(w.Text.find("not reached by the search"), std::string::npos);
    EXPECT_NE(w.Text.find("20 px below this floor"), std::string::npos);
    // The arc is the engine's: it starts on the ground and its top is the
    // closest point, 20 px under the floor.
    ASSERT_FALSE(w.Arc.empty());
    EXPECT_EQ(w.Arc.front().Y, 400);
    EXPECT_EQ(w.Closest.Y, high.Y1 + 20);
    ASSERT_TRUE(w.Advice.has_value());
    EXPECT_EQ(w.Advice->DX, 0);
    EXPECT_GE(w.Advice->DY, 20);
    EXPECT_NE(w.Text.find("lower this floor by " + std::to_string(w.Advice->DY) + " px"),
              std::string::npos);
    // Applied by hand, the advice makes the floor reached, and its route plays.
    const auto moved = reach::MovedFloor(map, 3, *w.Advice);
    const reach::Result after = reach::Search(moved, o);
    EXPECT_TRUE(after.Stood[3]);
    ExpectRoutesLead(moved, after, o.Start);
    // Nothing to explain for a reached floor or a wall.
    EXPECT_EQ(reach::Explain(map, r, 0, o).Why, reach::WhyNot::Reached);
    EXPECT_EQ(reach::Explain(map, r, 1, o).Why, reach::WhyNot::NotAFloor);
    EXPECT_EQ(reach::Explain(map, r, 99, o).Why, reach::WhyNot::NotAFloor);
}

// What stops the best jump, in a table: a floor too far to the side, one
// behind a wall, one beyond the level's edge, one far above.
TEST(Reach, TheBestJumpSaysWhatStoppedIt) {
    struct Case {
        const char* What;
        std::vector<Rec> Lines;
        reach::WhyNot::Cause Why;
        bool Advice;
    };
    const Case cases[] = {
        // Ground ends at 300 with a pit below; a ledge at the ground's height
        // 200 px beyond (a running jump carries about 160).
        {"too far to the side",
         {{0, 400, 300, 400}, LeftWall, {500, 380, 600, 380}},
         reach::WhyNot::ShortOfReach,
         true},
        // A wall from the ground up to above the jump, the ledge behind it.
        {"behind a wall",
         {Ground, LeftWall, RightWall, {400, 200, 400, 400}, {420, 330, 500, 330}},
         reach::WhyNot::StoppedByWall,
         false},
        {"far above",
         {Ground, LeftWall, RightWall, {300, 100, 400, 100}},
         reach::WhyNot::ShortOfHeight,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto map = Level(c.Lines);
        reach::Options o;
        o.Start = OnGround;
        const reach::Result r = reach::Search(map, o);
        const int32_t line = static_cast<int32_t>(c.Lines.size()) - 1;
        ASSERT_FALSE(r.Stood[static_cast<std::size_t>(line)]);
        const reach::WhyNot w = reach::Explain(map, r, line, o);
        SCOPED_TRACE(w.Text);
        EXPECT_EQ(w.Why, c.Why);
        EXPECT_EQ(w.Advice.has_value(), c.Advice);
        if (w.Advice) {
            EXPECT_TRUE(reach::Search(reach::MovedFloor(map, line, *w.Advice), o)
                            .Stood[static_cast<std::size_t>(line)]);
        }
    }
}

// A shaft at either end of the plane, and a walker started at its corner,
// must be measured without overflow (the sanitized build stops on it).
TEST(Reach, PlatformsAndStartsAtTheEndsOfThePlaneAreSearched) {
    constexpr int32_t Min = INT32_MIN;
    constexpr int32_t Max = INT32_MAX;
    struct Case {
        const char* What;
        std::vector<Rec> Lines;
        Rec Lift, Elevator;
        std::optional<reach::Point> Start;
    };
    const Case cases[] = {
        {"elevator at the left end, walker right of it",
         {Ground, LeftWall, RightWall},
         {300, 400, 400, 400},
         {Min, 400, Min + 100, 400},
         OnGround},
        {"elevator at the right end, walker left of it",
         {{Min, 400, Min + 800, 400}},
         {Min, 300, Min + 100, 300},
         {Max - 100, 400, Max, 400},
         reach::Point{Min + 100, 390}},
        {"a floor at the plane's corner, started on it beside the shaft",
         {{Max - 300, Max, Max, Max}},
         {Max - 300, Max - 20, Max - 200, Max - 20},
         {Max - 360, Max, Max - 330, Max},
         reach::Point{Max, Max}},
        {"the shaft's top at the plane's end",
         {{Max - 300, Max, Max, Max}},
         {Max - 300, Max - 20, Max - 200, Max - 20},
         {Max - 360, Max - 2, Max - 330, Max - 2},
         reach::Point{Max - 300, Max}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto map = Level(c.Lines, c.Lift, c.Elevator);
        reach::Options o;
        o.Start = c.Start;
        o.MaxFrames = 200'000;
        const reach::Result r = reach::Search(map, o);
        EXPECT_GT(r.Frames, 0);
        ExpectRoutesLead(map, r, o.Start);
    }
    const auto corner = Level({{Max - 300, Max, Max, Max}});
    EXPECT_NO_FATAL_FAILURE(reach::JumpsFrom(corner, {Max, Max}));
    EXPECT_NO_FATAL_FAILURE(reach::JumpsFrom(corner, {Min, Min}));
}

} // namespace
