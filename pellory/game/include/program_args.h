// SPDX-License-Identifier: GPL-3.0-or-later
// pellory's command line, read before anything of the video system starts, so
// that --help, --version and a usage error need no display.
#pragma once

#include "games.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Games {

/// What the command line asks for.
struct TProgramArgs {
    enum class TAction { Play, Help, Version, UsageError };
    TAction Action = TAction::Play;
    /// The map named on the command line; none means the usual choice.
    std::optional<std::string> Map;
    /// --start X,Y: where the walker starts instead of the usual place.
    std::optional<TPoint> Start;
    /// --replay FILE: keys to play from the first frame, one byte a frame.
    std::optional<std::string> Replay;
    /// --journey: the journey's chooser instead of one map.
    bool Journey = false;
    /// --level N (with --journey): play the journey's level N at once.
    std::optional<int> Level;
    /// --mute: no sound in this run.
    bool Mute = false;
    /// Why a usage error was found, for stderr.
    std::string Error;
};

/// The text of --help (and the tail of a usage error).
extern const char* const ProgramUsage;

/// Reads the arguments after the program's name: [--start X,Y] [--replay FILE]
/// [--mute] [MAP], or --journey [--level N] [--replay FILE] [--mute], --help,
/// --version; "--" ends the options. X and Y are whole numbers in the range of
/// a 32-bit level coordinate, N one from 1 to 99; anything else is a usage error.
TProgramArgs ParseProgramArgs(const std::vector<std::string>& Args);

/// The largest replay file read: over four hours of frames.
inline constexpr std::size_t MaxReplayBytes = std::size_t{1} << 20;

/// What a replay file holds, or why it cannot be played.
struct TReplayFile {
    std::vector<pellory::FrameKeys> Keys;
    std::string Error; ///< empty when Keys is the file
};

/// Reads a replay file: one byte a frame, the keys held in it
/// (pellory::DecodeFrameKeys). Only a regular file of at most
/// MaxReplayBytes is read; anything else gives a reason in Error.
TReplayFile ReadReplayFile(const std::string& Path);

} // namespace Games
