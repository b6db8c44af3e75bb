// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and the level's extents.
#include "engine.h"
#include "level.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(CameraTest, FollowsTheWalkerWithinTheLevel) {
    struct Case {
        int32_t levelWidth, levelHeight;
        int32_t x, y;
        int32_t camX, camY;
    };
    const Case cases[] = {
        {3000, 1500, 100, 100, 0, 0},
        {3000, 1500, 320, 240, 0, 0},
        {3000, 1500, 321, 241, 1, 1},
        {3000, 1500, 1000, 1206, 680, 966},
        {3000, 1500, 2680, 1292, 2360, 1052}, // both limits just reached
        {3000, 1500, 2681, 1293, 2360, 1052},
        {3000, 1500, 2900, 1500, 2360, 1052},
        {3000, 1500, 1000, 5000, 680, 1052}, // far below the level
        {3000, 1500, -50, -50, 0, 0},
        // Narrower than the view: the right limit wins and goes below zero.
        {500, 1500, 100, 100, 0, 0},
        {500, 1500, 180, 100, 0, 0},
        {500, 1500, 181, 100, -140, 0},
        {500, 1500, 200, 100, -140, 0},
        // Sums beyond int32 saturate.
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX - 640, INT32_MAX - 448},
        {INT32_MAX, INT32_MAX, INT32_MIN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.levelWidth << "x" << c.levelHeight
                                        << ", walker " << c.x << "," << c.y);
        CEngine e;
        e.ViewWidth = 640;
        e.ViewHeight = 480;
        e.LevelWidth = c.levelWidth;
        e.LevelHeight = c.levelHeight;
        e.WalkerX = c.x;
        e.WalkerY = c.y;
        int32_t camX = 12345;
        int32_t camY = 12345;
        e.UpdateCamera(camX, camY);
        EXPECT_EQ(camX, c.camX);
        EXPECT_EQ(camY, c.camY);
        EXPECT_EQ(e.ViewX, camX);
        EXPECT_EQ(e.ViewY, camY);
    }
}

TEST(CameraTest, MeasureLevel) {
    struct Case {
        const char* name;
        std::vector<test::Seg> segs;
        int32_t width, height;
    };
    const Case cases[] = {
        {"empty", {}, 32, 0},
        {"X2 counts, the larger X1 does not", {{900, 50, 100, 70}}, 132, 70},
        {"largest of Y1 and Y2", {{0, 400, 10, 20}, {5, 30, 2000, 300}}, 2032, 400},
        {"only negative coordinates", {{-500, -10, -100, -20}}, 32, 0},
        {"X2 at the edge of the plane saturates",
         {{0, 0, INT32_MAX, INT32_MAX}},
         INT32_MAX,
         INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEngine e;
        test::AddSegs(e, c.segs);
        e.LevelWidth = -1;
        e.LevelHeight = -1;
        e.MeasureLevel();
        EXPECT_EQ(e.LevelWidth, c.width);
        EXPECT_EQ(e.LevelHeight, c.height);
    }
}

TEST(CameraTest, FirstProbeSeesTheViewAtTheOrigin) {
    // Before the first UpdateCamera the view is at (0, 0): a floor at 1300 is
    // out of its reach, so the first tick falls even though the foot is near it.
    test::Game g({{0, 1300, 2000, 1300}}, 160, 1296);
    g.Tick();
    EXPECT_FALSE(g.E->OnGround);
    EXPECT_EQ(g.E->WalkerY, 1300);
    EXPECT_EQ(g.CamY, 852);
    g.Tick();
    EXPECT_TRUE(g.E->OnGround);
}
