// SPDX-License-Identifier: GPL-3.0-or-later
// A recorded run over the shipped level through the whole pipeline: the map
// as built, the set-up, the frame, the player, the platforms and the items.
#include "game_rig.h"

#include <filesystem>

using namespace gametest;

namespace {

struct Phase {
    dx::TDXInputStates held;
    int frames;
};

} // namespace

TEST_F(GameTest, ReplayOverTheShippedLevelEndsWhereItWasRecorded) {
    ASSERT_TRUE(std::filesystem::exists(PELLORY_LEVEL_MAP)) << PELLORY_LEVEL_MAP;
    std::filesystem::copy_file(PELLORY_LEVEL_MAP, "123.map");
    StartGame(std::nullopt);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(engine().MoverCount, 2);
    const std::int32_t liftX = engine().GetLine(179)->X1;
    const std::int32_t elevatorY = engine().GetLine(180)->Y1;

    const auto R = Held({dx::isRight});
    const auto RU = Held({dx::isRight, dx::isUp});
    // Land, walk right, jump the first crate, walk, jump the crates, climb the
    // knoll, jump its block, go down to the shaft, wait for the elevator, step
    // on, ride it down and part of the way up again, walk off to the right.
    const Phase phases[] = {{{}, 30}, {R, 42}, {RU, 12},  {R, 90}, {RU, 20},  {R, 70},
                            {RU, 20}, {R, 57}, {{}, 140}, {R, 12}, {{}, 170}, {R, 40}};
    int frame = 0;
    bool rode = false;
    for (const Phase& ph : phases) {
        for (int i = 0; i < ph.frames; ++i) {
            Frame(ph.held);
            ++frame;
            rode = rode || engine().CarrierLine == 180;
        }
    }
    ASSERT_EQ(frame, 703);
    EXPECT_TRUE(rode) << "the walker should have ridden the elevator (line 180)";
    EXPECT_TRUE(errors.empty());
    // Recorded by running this sequence once on the shipped level (123.txt as
    // of this commit). A change to the level moves these: run the test, check
    // the path still does what the comment above says, and record them again.
    EXPECT_EQ(engine().WalkerX, 1895);
    EXPECT_EQ(engine().WalkerY, 1540);
    EXPECT_EQ(Games::CameraX, 1575);
    EXPECT_EQ(Games::CameraY, 1224); // the view's bottom: the earth under the cave
    EXPECT_EQ(engine().GetLine(180)->Y1 - elevatorY, 75); // down 360, up 285 so far
    EXPECT_EQ(engine().GetLine(179)->X1, liftX);          // the lift still waits
}
