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
/// How high above the foot the player's move probes for walls, in pixels.
inline constexpr std::int32_t WallProbeHeight = 12;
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

// How the engine's movers swing, worked out from a setting. On each axis a
// mover's travel counter counts one a tick and the step turns back in the
// tick the counter leaves 0..Range (that tick already moves the other way),
// so the counter swings between -1 and Range + 1. On x it counts up while the
// step is positive; on y while the step is positive if YFollowsMove, else
// while it is negative. A counter that counts up at the start runs Range
// steps its first way and then swings back two steps past the start; one that
// counts down turns at once, runs SwingLegTicks the other way and comes back
// to the start.

/// Ticks of one way of a swing along an axis of range Range.
constexpr std::int32_t SwingLegTicks(std::int32_t Range) {
    return Range + 2;
}
/// Ticks of a whole swing there and back.
constexpr std::int32_t SwingTicks(std::int32_t Range) {
    return 2 * SwingLegTicks(Range);
}

/// How far a platform carries its line from where the map puts it, in level
/// pixels: left, right, up and down.
struct MoverSweep {
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::int32_t Up = 0;
    std::int32_t Down = 0;
    friend constexpr bool operator==(const MoverSweep&, const MoverSweep&) = default;
};

namespace detail {
/// One axis: the reach towards lower coordinates (first) and towards higher
/// ones (second) of a mover with this first step and range, counting up at
/// the start or not.
struct AxisSweep {
    std::int32_t Lower;
    std::int32_t Higher;
};
constexpr AxisSweep SweepOfAxis(std::int32_t Step, std::int32_t Range, bool CountsUp) {
    const std::int32_t size = Step < 0 ? -Step : Step;
    if (!CountsUp) {
        // Turns at once: a whole leg against the first step, and back.
        const std::int32_t leg = size * SwingLegTicks(Range);
        return Step > 0 ? AxisSweep{leg, 0} : AxisSweep{0, leg};
    }
    // Range steps with the first step, then two past the start against it.
    return Step > 0 ? AxisSweep{2 * size, size * Range} : AxisSweep{size * Range, 2 * size};
}
} // namespace detail

/// The area a mover with this setting sweeps, beyond its line's place in the
/// map.
constexpr MoverSweep SweepOf(const MoverSetting& M) {
    const detail::AxisSweep x = detail::SweepOfAxis(M.MoveX, M.RangeX, M.MoveX > 0);
    const detail::AxisSweep y =
        detail::SweepOfAxis(M.MoveY, M.RangeY, (M.MoveY > 0) == M.YFollowsMove);
    return {x.Lower, x.Higher, y.Lower, y.Higher};
}

/// The lift, once boarded, rises this many ticks to its top (and swings over
/// the basin meanwhile).
inline constexpr std::int32_t LiftRiseTicks = SwingLegTicks(Lift.RangeY);
/// The elevator's whole swing down the shaft and back up.
inline constexpr std::int32_t ElevatorSwingTicks = SwingTicks(Elevator.RangeY);

// Today's numbers: the map check, the map renderer, the editor and the reach
// search were measured with them.
static_assert(SweepOf(Lift) == MoverSweep{4, 600, 1146, 0});
static_assert(SweepOf(Elevator) == MoverSweep{0, 0, 6, 360});
static_assert(LiftRiseTicks == 382 && ElevatorSwingTicks == 2 * 122);

} // namespace pellory
