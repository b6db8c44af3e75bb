// SPDX-License-Identifier: GPL-3.0-or-later
// Collectible items through the real set-up and frame: placement with a
// dictated generator, idle animations, bursting on touch, the dots, the end.
#include "game_rig.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace gametest;
using Games::TBallSprite;

namespace {

// A floor whose end points lie far outside the view (so the walker never
// meets it and its tile is never drawn) and whose tile position puts an item
// at (x, y): items stand 22 px above their line's tile.
MapLine Anchor(int i, std::int32_t x, std::int32_t y) {
    return {3000 + 10 * i, 1300, 3005 + 10 * i, 1300, x, y + 22, 0};
}

MapLine Wall(int i) {
    return {3000 + 10 * i, 1000, 3000 + 10 * i, 1100, 0, 0, 17};
}

std::vector<std::int32_t> Repeat(std::int32_t v, std::size_t n) {
    return std::vector<std::int32_t>(n, v);
}

} // namespace

TEST_F(GameTest, PlacementOnWallsAloneDrawsNothingAndMakesNoItem) {
    StartGame(std::vector<MapLine>{Wall(0), Wall(1), Wall(2)});
    EXPECT_EQ(random.Calls, (std::vector<std::int32_t>{-1, -1})); // seeded twice, nothing drawn
    EXPECT_TRUE(Sprites<TBallSprite>().empty());
    EXPECT_NE(player(), nullptr);
}

TEST_F(GameTest, EveryFloorLineOverwritesTheCurrentSlot) {
    // Draws per floor: 14 no, 15 opens slot 0, 18 no (overwrites slot 0),
    // 17 opens slot 1, 16 opens slot 2, 9 no (overwrites slot 2). The wall
    // draws nothing.
    const std::vector<MapLine> map = {Anchor(0, 10, 100), Anchor(1, 20, 200), Wall(2),
                                      Anchor(3, 30, 300), Anchor(4, 40, 400), Anchor(5, 50, 500),
                                      Anchor(6, 60, 600)};
    random.Queue = {14, 15, 18, 17, 16, 9, /*items:*/ 1, 3, 0, 6, 1, 0};
    StartGame(map);

    const std::vector<std::int32_t> calls = {-1, 25, 25, 25, 25, 25, 25, -1, 2, 7, 2, 7, 2, 7};
    EXPECT_EQ(random.Calls, calls);
    EXPECT_EQ(Games::ItemSlots[0], (Games::TPoint{30, 300}));
    EXPECT_EQ(Games::ItemSlots[1], (Games::TPoint{40, 400}));
    EXPECT_EQ(Games::ItemSlots[2], (Games::TPoint{60, 600}));

    const auto items = Sprites<TBallSprite>();
    ASSERT_EQ(items.size(), 3u);
    struct Expected {
        long double x, y;
        int kind, idleFrame;
    };
    const Expected expected[] = {{30, 300, 1, 3}, {40, 400, 0, 6}, {60, 600, 1, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TBallSprite& b = *items[i];
        EXPECT_EQ(b.LevelX, expected[i].x);
        EXPECT_EQ(b.LevelY, expected[i].y);
        EXPECT_EQ(b.X, static_cast<double>(expected[i].x));
        EXPECT_EQ(b.Kind, expected[i].kind);
        EXPECT_EQ(b.IdleTick, expected[i].kind);
        EXPECT_EQ(b.IdleFrame, expected[i].idleFrame);
        EXPECT_EQ(b.IdleStep, 1);
        EXPECT_EQ(b.Image, &form().TSpr.Items[expected[i].kind]);
        EXPECT_EQ(b.Width, 24);
        EXPECT_EQ(b.Height, 24);
        EXPECT_EQ(b.Z, 0);
        EXPECT_TRUE(b.Collisioned);
        EXPECT_FALSE(b.Flash);
    }
    // The items come first in the sprite engine, before the player.
    EXPECT_EQ(form().DXSpriteEngine.Engine()->Children().front().get(), items[0]);
}

TEST_F(GameTest, PlacementStopsAt151ItemsAndTheLastSlotTakesTheLastFloor) {
    std::vector<MapLine> map;
    for (int i = 0; i < 200; ++i) {
        map.push_back(Anchor(i, i, 1000 + i));
    }
    const auto opens = Repeat(15, 200);
    random.Queue.assign(opens.begin(), opens.end());
    StartGame(map);
    const auto items = Sprites<TBallSprite>();
    ASSERT_EQ(items.size(), 151u);
    for (int j = 0; j < 150; ++j) {
        ASSERT_EQ(Games::ItemSlots[static_cast<std::size_t>(j)], (Games::TPoint{j, 1000 + j}));
        ASSERT_EQ(items[static_cast<std::size_t>(j)]->LevelX, j);
    }
    EXPECT_EQ(Games::ItemSlots[150], (Games::TPoint{199, 1199}));
    EXPECT_EQ(items[150]->LevelY, 1199);
}

TEST_F(GameTest, IdleAnimationsLoopAndSwingWithTheirCycles) {
    // No slot from the floor; then two items made by hand: a cherry (kind 0)
    // and an apple (kind 1), both from pattern 0.
    random.Queue = {0};
    StartGame(std::vector<MapLine>{FlatFloor});
    random.Queue = {0, 0, 1, 0};
    TBallSprite* cherry = Games::CreateItem({600, 1000});
    TBallSprite* apple = Games::CreateItem({650, 1000});
    ASSERT_EQ(cherry->Kind, 0);
    ASSERT_EQ(apple->Kind, 1);

    std::vector<int> loop;
    std::vector<int> swing;
    for (int n = 0; n < 200; ++n) {
        Frame();
        loop.push_back(cherry->DrawImageIndex());
        swing.push_back(apple->DrawImageIndex());
    }
    // Each step shows for 6 frames; the cherry's first step comes in its 6th
    // frame, the apple's in its 5th.
    const int swingSteps[15] = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0};
    for (int n = 1; n <= 200; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(loop[static_cast<std::size_t>(n - 1)], (n / 6) % 7);
        ASSERT_EQ(swing[static_cast<std::size_t>(n - 1)], swingSteps[((n + 1) / 6) % 15]);
    }
    EXPECT_EQ(loop[4], 0);
    EXPECT_EQ(loop[5], 1);
    EXPECT_EQ(swing[3], 0);
    EXPECT_EQ(swing[4], 1);
    // Cycles of 42 and 90 frames; pattern 7 for one step, 0 for two.
    for (std::size_t i = 0; i + 90 < loop.size(); ++i) {
        ASSERT_EQ(loop[i], loop[i + 42]);
        ASSERT_EQ(swing[i], swing[i + 90]);
    }
    EXPECT_EQ(std::count(swing.begin(), swing.begin() + 90, 7), 6);
    EXPECT_EQ(std::count(swing.begin(), swing.begin() + 90, 0), 12);
}

TEST_F(GameTest, ItemsArePlacedWithThePreviousFramesCamera) {
    random.Queue = {0, 15, 0, 0};
    StartGame(std::vector<MapLine>{FlatFloor, Anchor(1, 600, 1278)});
    TBallSprite* item = Sprites<TBallSprite>().at(0);
    Frames(30);
    int scrolled = 0;
    for (int n = 0; n < 60; ++n) {
        const std::int32_t cameraBefore = Games::CameraX;
        Frame(Held({dx::isRight}));
        ASSERT_EQ(item->X, 600 - cameraBefore) << "frame " << n;
        ASSERT_EQ(item->Y, 1278 - 852);
        ASSERT_EQ(player()->X, engine().WalkerX - 36 - Games::CameraX);
        scrolled += Games::CameraX != cameraBefore;
    }
    EXPECT_GT(scrolled, 20); // the view did scroll under the items
    EXPECT_TRUE(item->Collisioned);
}

TEST_F(GameTest, AnItemBurstsOnOverlapButNotOnASharedEdge) {
    // The walker stands at x 160 on the floor at 1300: its 72 x 97 picture
    // covers level x 124..196 and y 1210..1307 (right and bottom exclusive).
    struct Case {
        const char* what;
        std::int32_t x, y;
        bool bursts;
    };
    const Case cases[] = {
        {"right edge shared", 196, 1278, false},
        {"left edge shared", 100, 1278, false},
        {"bottom edge shared", 150, 1307, false},
        {"one pixel in from the right", 195, 1278, true},
        {"one pixel in from the left", 101, 1278, true},
        {"one pixel in from below", 150, 1306, true},
    };
    std::vector<MapLine> map = {FlatFloor};
    random.Queue = {0};
    for (int i = 0; i < 6; ++i) {
        map.push_back(Anchor(i, cases[i].x, cases[i].y));
        random.Queue.push_back(15);
    }
    StartGame(map);
    const auto items = Sprites<TBallSprite>();
    ASSERT_EQ(items.size(), 6u);
    Frames(40);
    ASSERT_EQ(engine().WalkerY, 1300);
    ASSERT_EQ(engine().WalkerX, 160);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(!items[static_cast<std::size_t>(i)]->Collisioned, cases[i].bursts);
        EXPECT_EQ(static_cast<bool>(items[static_cast<std::size_t>(i)]->Flash), cases[i].bursts);
    }
    // Standing on bursting items does not burst them again: three bursts of
    // 61 dots in two layers each, however long the walker stays.
    EXPECT_EQ(Sprites<dx::TImageSprite>().size(), 6u + 1u);
    const auto layers = Sprites<dx::TImageBatch>();
    ASSERT_EQ(layers.size(), 3u * 2u);
    int dots = 0;
    for (const dx::TImageBatch* layer : layers) {
        dots += layer->Count();
    }
    EXPECT_EQ(dots, 3 * 61);
}

TEST_F(GameTest, WalkingIntoTwoItemsBurstsBothInTheFrameTheyFirstOverlap) {
    random.Queue = {0, 15, 15};
    StartGame(std::vector<MapLine>{FlatFloor, Anchor(1, 298, 1278), Anchor(2, 299, 1278)});
    const auto items = Sprites<TBallSprite>();
    ASSERT_EQ(items.size(), 2u);
    Frames(30);
    int frames = 0;
    std::int32_t rightEdgeBefore = 0;
    while (items[0]->Collisioned && frames < 100) {
        rightEdgeBefore = engine().WalkerX + 36;
        Frame(Held({dx::isRight}));
        ++frames;
    }
    ASSERT_FALSE(items[0]->Collisioned);
    EXPECT_FALSE(items[1]->Collisioned);
    // The picture's right edge (foot x + 36) passed the items' left edges in
    // this frame, not before.
    EXPECT_GT(engine().WalkerX + 36, 299);
    EXPECT_LE(rightEdgeBefore, 298);
    EXPECT_EQ(items[0]->BurstFrames, 0); // counted from the next frame on
}

TEST_F(GameTest, BurstDrawsItsNumbersInOrderAndMakesSixtyOneDots) {
    random.Queue = {0, 15, /*kind, idle frame*/ 0, 0};
    StartGame(std::vector<MapLine>{FlatFloor, Anchor(1, 150, 1278)});
    TBallSprite* item = Sprites<TBallSprite>().at(0);
    // The burst's numbers: per particle speed, angle, gravity, picture; then
    // one depth per dot.
    std::vector<std::int32_t> values;
    for (int i = 0; i < 61; ++i) {
        random.Queue.push_back(i % 150);
        random.Queue.push_back((i * 37) % 360);
        random.Queue.push_back(i % 8);
        random.Queue.push_back(i % 3);
    }
    for (int i = 0; i < 61; ++i) {
        random.Queue.push_back(i % 2);
    }
    const std::size_t callsBefore = random.Calls.size();
    while (item->Collisioned) {
        Frame();
        ASSERT_LT(engine().WalkerY, 1300) << "the falling walker should meet the item";
    }
    ASSERT_TRUE(random.Queue.empty());
    std::vector<std::int32_t> expectedCalls;
    for (int i = 0; i < 61; ++i) {
        expectedCalls.insert(expectedCalls.end(), {150, 360, 8, 3});
    }
    expectedCalls.insert(expectedCalls.end(), 61, 2);
    EXPECT_EQ(std::vector<std::int32_t>(random.Calls.begin() + static_cast<long>(callsBefore),
                                        random.Calls.end()),
              expectedCalls);

    EXPECT_EQ(item->Image, &form().TSpr.Items[4]);
    EXPECT_EQ(item->Width, 24);
    ASSERT_TRUE(item->Flash);
    EXPECT_EQ(item->Flash->PixelCount, 61);
    EXPECT_EQ(item->Flash->TimeStep, 0.1L);
    // Two layers, depth -2 then -1, made after every other sprite.
    const auto layers = Sprites<dx::TImageBatch>();
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[0], item->DotLayers[0]);
    EXPECT_EQ(layers[1], item->DotLayers[1]);
    EXPECT_EQ(layers[0]->Z, -2);
    EXPECT_EQ(layers[1]->Z, -1);
    EXPECT_EQ(form().DXSpriteEngine.Engine()->Children().back().get(), layers[1]);
    EXPECT_FALSE(layers[0]->Collisioned);
    EXPECT_FALSE(layers[1]->Collisioned);
    EXPECT_EQ(layers[0]->Count() + layers[1]->Count(), 61);
    int nextInLayer[2] = {0, 0};
    for (int i = 0; i < 61; ++i) {
        SCOPED_TRACE(i);
        const TPixel& p = *item->Flash->GetPixel(i);
        EXPECT_EQ(p.LaunchSpeed, i % 150 + 20);
        EXPECT_EQ(p.LaunchAngle,
                  static_cast<long double>((i * 37) % 360) / std::numbers::pi_v<long double>);
        EXPECT_EQ(p.Gravity, i % 8 + 3);
        EXPECT_EQ(p.ImageIndex, i % 3 + 2);
        EXPECT_EQ(p.Lifetime, 30);
        const dx::TBatchImage* dot = item->ParticleSprites[static_cast<std::size_t>(i)];
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->Image, &form().TSpr.Items[i % 3 + 2]);
        // Its depth drawn as i % 2 - 2: the next dot of that layer, in order.
        const dx::TImageBatch& layer = *layers[static_cast<std::size_t>(i % 2)];
        EXPECT_EQ(dot, &layer[nextInLayer[i % 2]++]);
        // Not moved in the frame of the touch.
        EXPECT_EQ(dot->X, 0);
        EXPECT_EQ(dot->Y, 0);
    }
}

TEST_F(GameTest, DotsSitAtTheItemsCornerPlusTheTruncatedOffsets) {
    random.Queue = {0, 15, 0, 0};
    StartGame(std::vector<MapLine>{FlatFloor, Anchor(1, 150, 1278)});
    TBallSprite* item = Sprites<TBallSprite>().at(0);
    while (item->Collisioned) {
        Frame();
    }
    int negativeUneven = 0;
    for (int f = 1; f <= 40; ++f) {
        Frame();
        ASSERT_EQ(item->BurstFrames, f);
        for (int i = 0; i < 61; ++i) {
            const TPixel& p = *item->Flash->GetPixel(i);
            const dx::TBatchImage& dot = *item->ParticleSprites[static_cast<std::size_t>(i)];
            // Tenths of a pixel, cut toward zero: -19 is 1 pixel left, not 2.
            const double dx = std::trunc(p.OffsetX / 10.0);
            const double dy = std::trunc(p.OffsetY / 10.0);
            ASSERT_EQ(dot.X, 150 + dx - Games::CameraX) << "dot " << i << " frame " << f;
            ASSERT_EQ(dot.Y, 1278 - dy - Games::CameraY) << "dot " << i << " frame " << f;
            negativeUneven += (p.OffsetX < 0 && p.OffsetX % 10 != 0);
        }
    }
    EXPECT_GT(negativeUneven, 0);
}

TEST_F(GameTest, ABurstLasts151FramesAndIsDrawnInItsLast) {
    random.Queue = {0, 15, 0, 0};
    // The item stands left of the walker, touching it by one pixel.
    StartGame(std::vector<MapLine>{FlatFloor, Anchor(1, 101, 1278)});
    TBallSprite* item = Sprites<TBallSprite>().at(0);
    while (item->Collisioned) {
        Frame();
    }
    const int spritesWhileBursting = form().DXSpriteEngine.Engine()->AllCount();
    // The burst picture (a dot) is drawn 9 pixels into the item's box.
    const std::uint16_t dotColour = form().TSpr.Items[4].PicturePixel(0, 0);
    auto dotShown = [&] {
        return backBuffer().Pixel(101 - Games::CameraX + 9, 1278 - Games::CameraY + 9) == dotColour;
    };
    for (int f = 1; f <= 150; ++f) {
        Frame();
        ASSERT_FALSE(item->Deaded()) << f;
    }
    Frame(); // the 151st
    EXPECT_EQ(item->BurstFrames, 151);
    EXPECT_TRUE(item->Deaded());
    EXPECT_FALSE(item->Flash);
    for (const dx::TImageBatch* layer : item->DotLayers) {
        EXPECT_TRUE(layer->Deaded());
    }
    EXPECT_TRUE(dotShown());
    EXPECT_EQ(form().DXSpriteEngine.Engine()->AllCount(), spritesWhileBursting);

    Frame();
    EXPECT_TRUE(Sprites<TBallSprite>().empty());
    EXPECT_EQ(form().DXSpriteEngine.Engine()->AllCount(),
              spritesWhileBursting - 3); // the item and its two layers
    EXPECT_FALSE(dotShown());
}
