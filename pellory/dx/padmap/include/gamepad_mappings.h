// SPDX-License-Identifier: GPL-3.0-or-later
// The user's gamepad mappings file, read and checked in plain C++: which
// line maps which device, and what was wrong with the others. The platform
// hands SDL the lines of the devices that are plugged in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dx {

/// A mappings file longer than this is read up to here.
constexpr std::size_t MaxGamepadMappingsFileSize = 4 << 20;
/// A line longer than this is no mapping (SDL's own are a few hundred bytes).
constexpr std::size_t MaxGamepadMappingLine = 4096;
/// Problems reported one by one; the rest are only counted.
constexpr std::size_t MaxReportedMappingProblems = 20;

struct TGamepadMappings {
    /// The mapping line of each device GUID (32 lowercase hexadecimal
    /// digits), the last good one of the file where a GUID comes again, as
    /// SDL would keep it.
    std::unordered_map<std::string, std::string> ByGuid;
    /// "line N: what", the first MaxReportedMappingProblems of them.
    std::vector<std::string> Problems;
    /// Problems past those.
    std::size_t MoreProblems = 0;
    /// Adds a problem, or counts it once the list is full.
    void Report(std::string problem);
};

/// The mappings in a file's text for this platform (SDL_GetPlatform's
/// name). Blank lines, # comments and other platforms' lines are skipped; a
/// line that is too long, not text, starts without a GUID or has no name is
/// a problem. Linear in the text's length.
TGamepadMappings ParseGamepadMappings(std::string_view text, std::string_view platform);

/// Reads and parses a mappings file. Only a regular file is read (a pipe
/// or a device would stop the game before its first frame), at most
/// MaxGamepadMappingsFileSize bytes of it, which a problem then notes.
/// Opened is false, with the reason in Error, when the file cannot be
/// opened or is not a regular file; a missing file is no error (Error empty).
struct TMappingsFile {
    bool Opened = false;
    std::string Error;
    TGamepadMappings Mappings;
};
TMappingsFile ReadGamepadMappingsFile(const std::string& path, std::string_view platform);

/// The GUIDs under which SDL may find a mapping for a device of this GUID:
/// its own, without its CRC, and without its version too (SDL 2 looks in
/// that order). Lowercase; empty for a string that is not a GUID.
std::vector<std::string> MappingGuidsFor(std::string_view deviceGuid);

} // namespace dx
