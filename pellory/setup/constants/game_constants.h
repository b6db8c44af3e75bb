// SPDX-License-Identifier: GPL-3.0-or-later
// The game's set-up as plain numbers: where the walker starts, its speeds, the
// view and the two moving platforms. The game, the level editor, the map tool,
// the fuzzers, the benchmarks and the tests all read them from here, so none
// of them can drift from what the game does. Nothing here needs the engine;
// the code that hands these to it is `ConfigureEngine` in game_setup.h.
#pragma once

#include <array>
#include <cstdint>

namespace pellory {

/// The map the game reads when it is given none, from its working directory.
inline constexpr const char* DefaultMapName = "123.map";

/// Where the walker starts, in level pixels (its foot).
inline constexpr std::int32_t StartX = 160;
inline constexpr std::int32_t StartY = 1206;
/// The walker's picture (72 x 97) and its foot point within it: the middle
/// of the feet, 7 pixels above the picture's bottom edge.
inline constexpr std::int32_t WalkerPictureWidth = 72;
inline constexpr std::int32_t WalkerPictureHeight = 97;
inline constexpr std::int32_t WalkerFootX = 36;
inline constexpr std::int32_t WalkerFootY = 90;
/// Level pixels a tick: the fall and rise step, and the walk.
inline constexpr std::int32_t VerticalStep = 4;
inline constexpr std::int32_t WalkSpeed = 5;
/// The view, in pixels: the picture the game shows.
inline constexpr std::int32_t ViewWidth = 640;
inline constexpr std::int32_t ViewHeight = 480;

/// One moving platform as the engine's `AddMover` takes it: the line it moves (by
/// position in the map), its step a tick and its range in level pixels.
struct MoverSetting {
    std::int32_t LineIndex;
    std::int32_t MoveX;
    std::int32_t MoveY;
    std::int32_t RangeX;
    std::int32_t RangeY;
    bool AutoStart;    ///< runs from the start; else waits for the walker
    bool YFollowsMove; ///< the vertical travel follows the horizontal one
};

/// The lift waits for the walker and then swings over the basin.
inline constexpr MoverSetting Lift{179, 2, 3, 300, 380, false, false};
/// The elevator runs up and down the shaft from the start.
inline constexpr MoverSetting Elevator{180, 0, 3, 0, 120, true, true};
/// In the order the game registers them.
inline constexpr std::array<MoverSetting, 2> MoverSettings{Lift, Elevator};
/// The least number of lines a level needs for both platforms to exist.
inline constexpr std::int32_t GameMinimumLines = Elevator.LineIndex + 1;

} // namespace pellory
