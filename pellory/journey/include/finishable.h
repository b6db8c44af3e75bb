// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a level of the journey can be finished, proven with the reach
// search: the flag is touched on a route from the start, every fruit is
// touched on some route found, every checkpoint's post is touched, and from
// every checkpoint a route touches the flag. The route to the flag is the
// level's par. Pure C++; the map tool, the editor and the tests call it.
#pragma once

#include "journey_level.h"
#include "reach.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace journey {

struct FinishReport {
    bool ExitReached = false;
    /// Frames of the shortest route found from the start to the flag; -1 none.
    std::int64_t Par = -1;
    /// That route's keys, frame by frame (a replay file holds their bytes).
    std::vector<pellory::FrameKeys> Route;
    std::vector<bool> FruitReached;
    std::vector<bool> CheckpointReached;
    /// By checkpoint: a route from its post touches the flag.
    std::vector<bool> ExitFromCheckpoint;
    /// One sentence each, naming the spot and why; empty when finishable.
    std::vector<std::string> Problems;
    /// Frames searched in all, and whether a search stopped at its limit.
    std::int64_t Frames = 0;
    bool Truncated = false;
    bool Finishable() const { return Problems.empty(); }
};

/// The rectangles the search watches for a level, in this order: the flag,
/// each fruit, each checkpoint's post.
std::vector<reach::Box> Targets(const LevelDescription& Level);

/// Checks a level (map bytes and its description). File names the
/// description in the problems ("file:line"). MaxFrames bounds each search.
FinishReport CheckFinishable(std::span<const std::uint8_t> MapBytes, const LevelDescription& Level,
                             const std::string& File = "",
                             std::int64_t MaxFrames = reach::Options{}.MaxFrames);

} // namespace journey
