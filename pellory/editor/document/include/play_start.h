// SPDX-License-Identifier: GPL-3.0-or-later
// Where Play from Here puts the walker: standing on the floor under the
// pointer, by the engine's own rule for standing. The game takes a start
// point as the walker's foot before its first frame; a foot put on a floor's
// line can fall through it (on the first frame the view is not yet around
// the walker, so no floor is near it and it falls a step unchecked), so the
// point is found by running the game's frames from candidates above the
// floor. Pure C++ over the engine.
#pragma once

#include "engine.h"

#include <cstdint>
#include <optional>
#include <span>

namespace leveldoc {

/// A start that stands: the point to give `pellory --start`, the floor it
/// stands on and where the foot comes to rest there.
struct StandingStart {
    CPoint Start;
    int32_t Floor = -1;
    CPoint Foot;
};

/// The floor under Point: of the floors (not walls, not points) whose span
/// holds Point's x, the first at or below Point (up to 8 px above it, as a
/// pointer snapped a little below a floor still means that floor); -1 for
/// none.
int32_t FloorUnder(const CLines& Lines, CPoint Point);

/// The start on the floor under Point that the game's walker stands on:
/// the lowest point above the floor at Point's x from which the game's own
/// frames (from its start, the platforms moving) leave the walker standing
/// on that floor. None when no floor is under Point or no such point lies
/// within 64 px above it.
std::optional<StandingStart> StartOnFloorUnder(std::span<const std::uint8_t> MapBytes,
                                               CPoint Point);

} // namespace leveldoc
