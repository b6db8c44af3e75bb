// SPDX-License-Identifier: GPL-3.0-or-later
#include "shipped_level.h"

#include "game_setup.h"

#include <system_error>

#ifndef PELLORY_DATA_FROM_PROGRAM
#error "PELLORY_DATA_FROM_PROGRAM: the data directory relative to the programs' directory"
#endif

namespace pellory {

namespace fs = std::filesystem;

// Reads the link that Linux keeps to the running executable. On failure the path is empty, and the
// lookups below take that as having no places to try.
fs::path ProgramDirectory() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

std::vector<fs::path> ShippedLevelPlaces(const fs::path& ProgramDir) {
    if (ProgramDir.empty()) {
        return {};
    }
    // The installed place must stay first, since DefaultMapToPlay names the front entry when no
    // level is found. Normalising works on the text alone, so the directories need not exist.
    return {(ProgramDir / PELLORY_DATA_FROM_PROGRAM / DefaultMapName).lexically_normal(),
            ProgramDir / DefaultMapName};
}

std::optional<fs::path> FindShippedLevel(const fs::path& ProgramDir) {
    for (const fs::path& place : ShippedLevelPlaces(ProgramDir)) {
        std::error_code ec;
        // With an error code passed, a missing or unreadable place gives false instead of
        // throwing, and the next one is tried.
        if (fs::is_regular_file(place, ec)) {
            return place;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> FindShippedJourney(const fs::path& ProgramDir) {
    if (ProgramDir.empty()) {
        return std::nullopt;
    }
    for (const fs::path& place :
         {(ProgramDir / PELLORY_DATA_FROM_PROGRAM / "journey").lexically_normal(),
          ProgramDir / "journey"}) {
        std::error_code ec;
        if (fs::is_directory(place, ec)) {
            return place;
        }
    }
    return std::nullopt;
}

std::string DefaultMapToPlay(const fs::path& ProgramDir) {
    std::error_code ec;
    // Any entry counts, a broken link or a directory too: the game reads it
    // and says what is wrong, as it always has.
    const fs::file_type here = fs::symlink_status(DefaultMapName, ec).type();
    // A status of none means the lookup itself failed; it is treated like a missing entry.
    if (here != fs::file_type::not_found && here != fs::file_type::none) {
        return DefaultMapName;
    }
    if (const std::optional<fs::path> shipped = FindShippedLevel(ProgramDir)) {
        return shipped->string();
    }
    const std::vector<fs::path> places = ShippedLevelPlaces(ProgramDir);
    // The list is empty only when ProgramDir is, which leaves the bare name.
    return places.empty() ? std::string(DefaultMapName) : places.front().string();
}

} // namespace pellory
