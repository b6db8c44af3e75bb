// SPDX-License-Identifier: GPL-3.0-or-later
// Where the level that comes with the game lies, found from the running
// program's own place so that a build tree, a prefix such as ~/.local and a
// package under /usr all find their own copy. The game and the level editor
// both ask here.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pellory {

/// The directory that holds the running program (its real file, links
/// followed); empty when the system cannot say.
std::filesystem::path ProgramDirectory();

/// The places the shipped level may lie for a program in `ProgramDir`, in the
/// order they are tried: the installed data directory (for the usual layout
/// `<prefix>/games/pellory` that is `<prefix>/share/games/pellory/123.map`),
/// then the build tree's level beside the program. Empty when `ProgramDir`
/// is.
std::vector<std::filesystem::path> ShippedLevelPlaces(const std::filesystem::path& ProgramDir);

/// The first of ShippedLevelPlaces that is a file, if any.
std::optional<std::filesystem::path> FindShippedLevel(const std::filesystem::path& ProgramDir);

/// The map the game plays when its command line names none: DefaultMapName
/// when the working directory holds an entry of that name (read as always,
/// errors and all), else the shipped level, else the installed place, which
/// then fails to load and is named in the error.
std::string DefaultMapToPlay(const std::filesystem::path& ProgramDir);

/// The journey's folder of levels, found like the shipped level: the
/// installed data directory's `journey` (`<prefix>/share/games/pellory/
/// journey`), then `journey` beside the program (the build tree). The first
/// that is a directory, or nothing.
std::optional<std::filesystem::path> FindShippedJourney(const std::filesystem::path& ProgramDir);

} // namespace pellory
