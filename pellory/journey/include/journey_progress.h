// SPDX-License-Identifier: GPL-3.0-or-later
// What the player has done in the journey: per level the best time, the
// most fruit and the fewest falls, and whether it was finished (which opens
// the next). Kept in $XDG_DATA_HOME/pellory/progress.txt, one line a level:
//
//     pellory-progress 1
//     level 01-meadow identity 1f3a...c0 finished yes best-frames 2710 most-fruit 4 fewest-falls 0
//
// A level's records hold only while it is the same level: its identity
// (LevelIdentity, a digest of the map's bytes and the description's points)
// must match, else the records are dropped and only "finished" is kept, so
// an edited level does not close the levels after it. Pure C++.
#pragma once

#include "journey_level.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace journey {

inline constexpr std::string_view ProgressTag = "pellory-progress";
inline constexpr int ProgressVersion = 1;
inline constexpr std::size_t MaxProgressBytes = 256 * 1024;

struct LevelRecord {
    std::string Id;
    std::uint64_t Identity = 0;
    bool Finished = false;
    std::int64_t BestFrames = -1; ///< -1: none yet
    std::int32_t MostFruit = -1;
    std::int32_t FewestFalls = -1;
    bool operator==(const LevelRecord&) const = default;
};

struct Progress {
    std::vector<LevelRecord> Levels;
    const LevelRecord* Find(const std::string& Id) const;
    LevelRecord& Get(const std::string& Id);
    bool operator==(const Progress&) const = default;
};

/// $XDG_DATA_HOME/pellory/progress.txt, or ~/.local/share/pellory/... when
/// XDG_DATA_HOME is unset or not absolute; empty without a home.
std::filesystem::path ProgressPath();

std::string WriteProgress(const Progress& P);
/// Throws std::runtime_error ("line N: ...") on anything not understood.
Progress ParseProgress(std::string_view Text);

struct LoadedProgress {
    Progress Records;
    /// Set once when the file could not be used: it was moved aside to
    /// MovedTo and the journey starts afresh. For the terminal.
    std::string Note;
    std::filesystem::path MovedTo;
};
/// Reads the progress file. None yet is an empty progress. A file that
/// cannot be read or understood is renamed to "<name>.broken-N" (the first
/// N free), never deleted, and the note says so.
LoadedProgress LoadProgress(const std::filesystem::path& Path);
/// Writes the progress atomically, making its folder first. Throws
/// std::runtime_error naming the file.
void SaveProgress(const std::filesystem::path& Path, const Progress& P);

/// Drops the records of every level whose identity changed (keeping that it
/// was finished) and notes the identity of the rest.
void MatchLevels(Progress& P, const std::vector<JourneyEntry>& Levels);
/// The first level is always open; another once the one before is finished.
bool IsOpen(const Progress& P, const std::vector<JourneyEntry>& Levels, std::size_t Index);

/// What a finish of a level did to its records.
struct FinishOutcome {
    bool NewBestTime = false;
    LevelRecord Before; ///< the records before this finish
};
FinishOutcome RecordFinish(Progress& P, const JourneyEntry& Level, std::int64_t Frames,
                           std::int32_t Fruit, std::int32_t Falls);

/// A time of Frames at 60 a second as "M:SS.CC".
std::string FramesAsTime(std::int64_t Frames);

} // namespace journey
