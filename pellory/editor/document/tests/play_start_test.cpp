// SPDX-License-Identifier: GPL-3.0-or-later
// Play from Here's start point, checked by playing it: the game's frames
// from the point it gives leave the walker on the floor under the pointer,
// where a start on the floor's line itself may fall through.
#include "map_maker.h"
#include "play_start.h"
#include "reach.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ShippedMap() {
    std::ifstream in(PELLORY_LEVEL_MAP, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Walker {
    bool OnGround;
    int32_t StandLine, WalkerX, WalkerY;
};

/// The walker after two seconds of the game from Start with no key held.
Walker Played(const std::vector<std::uint8_t>& Map, CPoint Start) {
    reach::Game game(Map, reach::Point{Start.X, Start.Y});
    for (int frame = 0; frame < 120; ++frame) {
        game.Frame(pellory::NoKeys);
    }
    const CEngine& e = game.Engine;
    return {e.OnGround, e.StandLine, e.WalkerX, e.WalkerY};
}

TEST(PlayStart, TheWalkerStandsOnTheFloorUnderThePointer) {
    const std::vector<std::uint8_t> shipped = ShippedMap();
    const std::vector<std::uint8_t> starter = EncodeMapRecords(pmap::StarterLevel());
    struct Case {
        const char* What;
        const std::vector<std::uint8_t>& Map;
        CPoint Pointer;
        int32_t FloorY; // the floor's y at the pointer's x
    } cases[] = {
        {"the shipped level's top ledge, pointer on it", shipped, {4200, 196}, 196},
        {"the top ledge, pointer above it", shipped, {4200, 150}, 196},
        {"new level's ground, pointer snapped onto it", starter, {600, 1280}, 1280},
        {"new level's ground, pointer a little below", starter, {600, 1285}, 1280},
        {"new level's ground, pointer high above", starter, {600, 700}, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const auto start = leveldoc::StartOnFloorUnder(c.Map, c.Pointer);
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(start->Start.X, c.Pointer.X);
        EXPECT_LE(start->Start.Y, c.FloorY);
        EXPECT_GE(start->Start.Y, c.FloorY - 64);
        const Walker e = Played(c.Map, start->Start);
        EXPECT_TRUE(e.OnGround);
        EXPECT_EQ(e.StandLine, start->Floor);
        EXPECT_EQ(e.WalkerY, c.FloorY) << "at rest on the floor";
        EXPECT_EQ(e.WalkerX, c.Pointer.X);
    }
    // Why a start on the line itself will not do: there the walker falls
    // through the ledge.
    const Walker onTheLine = Played(shipped, {4200, 196});
    EXPECT_FALSE(onTheLine.OnGround && onTheLine.WalkerY == 196);
}

TEST(PlayStart, NoFloorUnderThePointerGivesNoStart) {
    const std::vector<std::uint8_t> starter = EncodeMapRecords(pmap::StarterLevel());
    EXPECT_FALSE(leveldoc::StartOnFloorUnder(starter, {-5000, 0}));
    EXPECT_FALSE(leveldoc::StartOnFloorUnder(starter, {600, 1400})) << "below the ground";
    CLines lines;
    lines.LoadFromBytes(starter);
    EXPECT_LT(leveldoc::FloorUnder(lines, {600, 1400}), 0);
    EXPECT_GE(leveldoc::FloorUnder(lines, {600, 1288}), 0) << "8 px below still counts";
    // At the ends of the plane nothing overflows.
    const std::vector<std::uint8_t> edge = EncodeMapRecords(
        std::vector<MapRecord>{{INT32_MAX - 64, INT32_MIN, INT32_MAX, INT32_MIN, 0, 0, 0}});
    EXPECT_FALSE(leveldoc::StartOnFloorUnder(edge, {INT32_MAX - 10, INT32_MIN}));
}

} // namespace
