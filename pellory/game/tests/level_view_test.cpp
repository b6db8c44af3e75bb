// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped level through the real frame: while the view scrolls, the
// earth under the ground is drawn right up to the screen's edges, and where
// the view stops at the level's ends the pictures reach the screen's edge.
#include "game_rig.h"

#include <filesystem>
#include <string>

using namespace gametest;

namespace {

/// Black pixels (the frame's fill colour) of the back buffer within a level
/// rectangle [X0, X1) x [Y0, Y1), seen through the current camera.
struct BlackCount {
    int All = 0;
    int LeftEdge = 0; ///< in the screen's 16 leftmost columns
};

BlackCount BlackIn(const dx::TDirectDrawSurface& s, int X0, int X1, int Y0, int Y1) {
    BlackCount n;
    for (int y = 0; y < 480; ++y) {
        const int ly = y + Games::CameraY;
        if (ly < Y0 || ly >= Y1) {
            continue;
        }
        for (int x = 0; x < 640; ++x) {
            const int lx = x + Games::CameraX;
            if (lx >= X0 && lx < X1 && s.Pixel(x, y) == 0) {
                ++n.All;
                n.LeftEdge += x < 16;
            }
        }
    }
    return n;
}

class ShippedLevelView : public GameTest {
protected:
    void StartShippedLevel() {
        ASSERT_TRUE(std::filesystem::exists(PELLORY_LEVEL_MAP)) << PELLORY_LEVEL_MAP;
        std::filesystem::copy_file(PELLORY_LEVEL_MAP, "123.map");
        StartGame(std::nullopt);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }
};

// The meadow's earth, below its grass, runs unbroken from the level's left
// edge to the elevator's shaft at 1664.
constexpr int MeadowEnd = 1664;
constexpr int EarthTop = 1296;
constexpr int EarthBottom = 1344;

TEST_F(ShippedLevelView, ScrollingOverTheMeadowNeverShowsABlackNotchInTheEarth) {
    StartShippedLevel();
    const auto R = Held({dx::isRight});
    const auto RU = Held({dx::isRight, dx::isUp});
    // Land, then walk right over the whole meadow, jumping the crates and the
    // knoll's block, to the shaft.
    const struct {
        dx::TDXInputStates held;
        int frames;
    } phases[] = {{{}, 30}, {R, 42}, {RU, 12}, {R, 90}, {RU, 20}, {R, 70}, {RU, 20}, {R, 57}};
    int frames = 0;
    int notchFrames = 0; // frames whose camera would have shown the old notch
    BlackCount black;
    std::string first;
    for (const auto& ph : phases) {
        for (int i = 0; i < ph.frames; ++i) {
            Frame(ph.held);
            ++frames;
            notchFrames += Games::CameraX % 32 > 16;
            const BlackCount n = BlackIn(backBuffer(), 0, MeadowEnd, EarthTop, EarthBottom);
            if (n.All > 0 && first.empty()) {
                first = "frame " + std::to_string(frames) + ", camera (" +
                        std::to_string(Games::CameraX) + ", " + std::to_string(Games::CameraY) +
                        ")";
            }
            black.All += n.All;
            black.LeftEdge += n.LeftEdge;
        }
    }
    // The walk scrolled over most of the meadow, often with a tile's right
    // half at the screen's left edge.
    EXPECT_GT(Games::CameraX, 1000);
    EXPECT_GT(notchFrames, 50);
    EXPECT_EQ(black.LeftEdge, 0) << first;
    EXPECT_EQ(black.All, 0) << first;
}

// Where the view stops, the level's pictures fill the screen to its edge:
// the far meadow's earth up to the right edge, and the earth under the cave's
// floor down to the bottom.
TEST_F(ShippedLevelView, WhereTheViewStopsThePicturesReachTheScreensEdge) {
    constexpr int Beyond = 1 << 20; // on to the screen's edge
    const struct {
        const char* where;
        int walkerX, walkerY; // dropped here, then walks right
        bool stopsRight;      // the view stops at the right end (else the bottom)
        int x0, x1, y0, y1;   // a level rectangle that must show no black
    } cases[] = {
        {"the far meadow's earth at the right edge", 5000, 1200, true, 4480, Beyond, EarthTop,
         EarthBottom},
        {"the earth under the cave", 1900, 1600, false, 1216, 2208, 1656, Beyond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Restart();
        StartShippedLevel();
        engine().WalkerX = c.walkerX;
        engine().WalkerY = c.walkerY;
        Frames(40);
        ASSERT_TRUE(engine().OnGround);
        Frames(30, Held({dx::isRight}));
        if (c.stopsRight) {
            ASSERT_EQ(Games::CameraX, engine().LevelWidth - 640);
        } else {
            ASSERT_EQ(Games::CameraY, engine().LevelHeight + 32 - 480);
        }
        EXPECT_EQ(BlackIn(backBuffer(), c.x0, c.x1, c.y0, c.y1).All, 0)
            << "camera (" << Games::CameraX << ", " << Games::CameraY << ")";
    }
}

} // namespace
