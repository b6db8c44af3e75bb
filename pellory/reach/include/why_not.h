// SPDX-License-Identifier: GPL-3.0-or-later
// Why the reach search did not reach a floor, in the level maker's terms:
// the nearest floor it did reach, the best jump tried from there toward this
// one (run through the real engine), how far that jump fell short or what
// stopped it, and, where a small move of the floor would make it reached, by
// how much (checked by searching the changed level). Pure C++.
#pragma once

#include "reach.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace reach {

struct WhyNot {
    enum Cause : uint8_t {
        Reached,        ///< the search stood on it: nothing to explain
        NotAFloor,      ///< a wall, a point or no such line
        NothingReached, ///< the search stood on no floor to jump from
        ShortOfHeight,  ///< the jump passes under it
        ShortOfReach,   ///< the jump is high enough but ends short sideways
        ShortOfBoth,    ///< short sideways and in height
        StoppedByWall,  ///< a wall stops the jump on its way
        CaughtByFloor,  ///< another floor catches the rising walker (a ceiling)
        LeavesLevel,    ///< the jump leaves the level before it comes nearer
        JumpLands,      ///< the jump does land on it: the search missed a play
    };
    int32_t Line = -1;
    Cause Why = NotAFloor;
    int32_t From = -1;       ///< the reached floor the best jump takes off from
    Point TakeOff;           ///< where it takes off (the foot)
    pellory::FrameKeys Keys; ///< the direction held through the jump (jump at its start)
    std::vector<Point> Arc;  ///< the foot frame by frame from the take-off
    Point Closest;           ///< the arc's point that comes nearest the floor
    int32_t ShortX = 0;      ///< px sideways from Closest to the floor's span
    int32_t ShortY = 0;      ///< px Closest lies below the floor
    int32_t Blocker = -1;    ///< the wall that stops it or the floor that catches it
    int32_t FloorsTried = 0;
    int32_t JumpsTried = 0;
    /// A move of the floor (level pixels; +DY is down) with which the search
    /// reaches it: only offered once such a search has.
    struct Move {
        int32_t DX = 0;
        int32_t DY = 0;
    };
    std::optional<Move> Advice;
    std::string Text; ///< the explanation, one sentence and the advice
};

/// Explains why R (a search of MapBytes with Opt) did not reach Line.
/// Bounded: a few hundred jumps of at most a few hundred frames, and one
/// search of a changed level for the advice, stopped as soon as it stands on
/// the floor. Opt.Start, MaxFrames and Cancel are honoured. Throws CRangeError
/// on a map of more than 2001 records, as Search does.
WhyNot Explain(std::span<const std::uint8_t> MapBytes, const Result& R, int32_t Line,
               const Options& Opt = {});

/// The map with Line moved by M (its ends and its tile).
std::vector<std::uint8_t> MovedFloor(std::span<const std::uint8_t> MapBytes, int32_t Line,
                                     WhyNot::Move M);

} // namespace reach
