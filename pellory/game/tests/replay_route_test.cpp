// SPDX-License-Identifier: GPL-3.0-or-later
// A route the reach library found, played by the game as `pellory --replay`
// plays it: the keys go through the real input and the whole frame, from the
// first frame, and the walker must go exactly where the search's engine took
// it, onto the same floor, platforms and all.
#include "game_rig.h"
#include "program_args.h"
#include "reach.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace gametest;

namespace {

class ReplayRouteTest : public GameTest {
protected:
    /// Plays Keys as a replay of "123.map" in the game while the search's
    /// engine plays them too, and compares the walker after every frame.
    /// While the replay runs the test holds Noise: the replay's keys win.
    void PlayAlongside(const std::vector<pellory::FrameKeys>& Keys, int32_t Line,
                       dx::TDXInputStates Noise = {}) {
        SCOPED_TRACE("route to line " + std::to_string(Line) + ", " + std::to_string(Keys.size()) +
                     " frames");
        ASSERT_FALSE(Keys.empty());
        reach::Game search(std::string("123.map"));
        Games::ReplayKeys = Keys;
        StartGame(std::nullopt);
        ASSERT_TRUE(errors.empty()) << errors.front();
        for (std::size_t i = 0; i < Keys.size(); ++i) {
            search.Frame(Keys[i]);
            Frame(Noise);
            ASSERT_EQ(engine().WalkerX, search.Engine.WalkerX) << "frame " << i;
            ASSERT_EQ(engine().WalkerY, search.Engine.WalkerY) << "frame " << i;
            ASSERT_EQ(engine().StandLine, search.Engine.StandLine) << "frame " << i;
        }
        EXPECT_EQ(engine().StandLine, Line);
        EXPECT_EQ(Games::CameraX, search.CameraX);
        EXPECT_EQ(Games::CameraY, search.CameraY);
    }
};

TEST_F(ReplayRouteTest, TheRouteToAStepLandsOnItAndThenThePlayerSteers) {
    // A ground between two walls, a ledge 100 px up and a step above it.
    WriteMap("123.map", {{0, 1280, 800, 1280, 0, 5000, 0},
                         {20, 900, 20, 1280, 0, 5000, 16},
                         {780, 900, 780, 1280, 0, 5000, 16},
                         {650, 1180, 750, 1180, 0, 5000, 0},
                         {500, 1080, 600, 1080, 0, 5000, 0}});
    const reach::Result r = reach::Search(std::string("123.map"));
    ASSERT_TRUE(r.Stood[4]);
    const std::vector<pellory::FrameKeys> keys = reach::Route(r, 4);
    // Left held by the player all along changes nothing while the replay runs.
    PlayAlongside(keys, 4, Held({dx::isLeft}));
    ASSERT_FALSE(HasFailure());

    // The route played out: the keys are the player's again.
    const int32_t x = engine().WalkerX;
    Frames(3, Held({dx::isLeft}));
    EXPECT_LT(engine().WalkerX, x);
    EXPECT_EQ(Games::ReplayNext, keys.size());
}

TEST_F(ReplayRouteTest, RoutesOverTheShippedLevelLandOnTheirFloorsPlatformsIncluded) {
    std::filesystem::copy_file(PELLORY_LEVEL_MAP, "123.map");
    const reach::Result r = reach::Search(std::string("123.map"));
    ASSERT_FALSE(r.Truncated);
    // The longest route, and the two platforms, whose phase must be the
    // game's at every frame for the walker to stand on them.
    int32_t longest = -1;
    std::size_t longestFrames = 0;
    for (int32_t line = 0; line < static_cast<int32_t>(r.Stood.size()); ++line) {
        const std::size_t n = reach::Route(r, line).size();
        if (n > longestFrames) {
            longest = line;
            longestFrames = n;
        }
    }
    for (const int32_t line : {longest, 179, 180}) {
        ASSERT_TRUE(r.Stood[static_cast<std::size_t>(line)]) << line;
        Restart();
        std::filesystem::copy_file(PELLORY_LEVEL_MAP, "123.map");
        PlayAlongside(reach::Route(r, line), line);
    }
}

TEST_F(ReplayRouteTest, AKeyHeldInTheFirstFrameMovesTheWalkerInIt) {
    // Started on the floor, right held from the first frame: the replay's
    // first keys are the ones the first frame's step sees.
    WriteMap("123.map", {FlatFloor});
    Games::WalkerStart = Games::TPoint{900, 1300};
    std::vector<pellory::FrameKeys> keys(10, pellory::RightKey);
    Games::ReplayKeys = keys;
    StartGame(std::nullopt);
    reach::Game search(std::string("123.map"), reach::Point{900, 1300});
    for (const pellory::FrameKeys k : keys) {
        search.Frame(k);
        Frame();
        ASSERT_EQ(engine().WalkerX, search.Engine.WalkerX);
        ASSERT_EQ(engine().WalkerY, search.Engine.WalkerY);
    }
    EXPECT_GT(engine().WalkerX, 900);
}

} // namespace
