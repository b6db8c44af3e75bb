// SPDX-License-Identifier: GPL-3.0-or-later
#include "play_start.h"

#include "reach.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace leveldoc {

namespace {

// A pointer this far below a floor still means that floor.
constexpr int64_t PointerBelow = 8;
// Candidates up to this far above the floor are tried.
constexpr int32_t HighestStart = 64;
// Frames the walker has to come to rest on the floor: a fall of 64 px at the
// game's 4 px a frame, with room to spare.
constexpr int SettleFrames = 40;

/// The floor's y straight above or below X (rounded), 64-bit.
int64_t SurfaceAt(const CLine& L, int64_t X) {
    const long double t = static_cast<long double>(X - L.X1) / (int64_t{L.X2} - L.X1);
    return std::llround(L.Y1 + t * (int64_t{L.Y2} - L.Y1));
}

} // namespace

int32_t FloorUnder(const CLines& Lines, CPoint Point) {
    int32_t best = -1;
    int64_t bestY = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        const CLine& L = *Lines.GetLine(i);
        if (L.IsWall || L.X1 == L.X2 || Point.X < std::min(L.X1, L.X2) ||
            Point.X > std::max(L.X1, L.X2)) {
            continue;
        }
        const int64_t y = SurfaceAt(L, Point.X);
        if (y >= int64_t{Point.Y} - PointerBelow && y < bestY) {
            best = i;
            bestY = y;
        }
    }
    return best;
}

std::optional<StandingStart> StartOnFloorUnder(std::span<const std::uint8_t> MapBytes,
                                               CPoint Point) {
    CLines lines;
    lines.LoadFromBytes(MapBytes);
    const int32_t floor = FloorUnder(lines, Point);
    if (floor < 0) {
        return std::nullopt;
    }
    const CLine& F = *lines.GetLine(floor);
    const int64_t surface = SurfaceAt(F, Point.X);
    for (int32_t up = 0; up <= HighestStart; ++up) {
        const int64_t y = surface - up;
        if (y < std::numeric_limits<int32_t>::min()) {
            break;
        }
        const CPoint start{Point.X, static_cast<int32_t>(y)};
        reach::Game game(MapBytes, reach::Point{start.X, start.Y});
        for (int frame = 0; frame < SettleFrames; ++frame) {
            game.Frame(pellory::NoKeys);
        }
        const CEngine& e = game.Engine;
        // Standing on that floor, or on a line the game takes in its place
        // (of several lines in the probe's window the last one wins).
        if (e.OnGround && e.StandLine >= 0 &&
            (e.StandLine == floor || std::llabs(int64_t{e.WalkerY} - surface) <= 1)) {
            return StandingStart{start, e.StandLine, {e.WalkerX, e.WalkerY}};
        }
    }
    return std::nullopt;
}

} // namespace leveldoc
