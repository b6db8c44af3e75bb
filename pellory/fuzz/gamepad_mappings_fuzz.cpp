// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the user's gamepad mappings file: the bytes are the file's
// text, parsed as the platform parses it at start; every mapping kept must
// be a line of the text under its own GUID, the problems stay bounded and
// name their lines, and the GUIDs a device is looked up under are well formed.
#include "fuzz_entries.h"

#include "gamepad_mappings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pellory_fuzz {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "gamepad_mappings_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

bool IsLowerHexGuid(std::string_view g) {
    if (g.size() != 32) {
        return false;
    }
    for (const char c : g) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) ||
            std::isupper(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

int FuzzGamepadMappings(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    for (const std::string_view platform : {"Linux", "Windows"}) {
        const dx::TGamepadMappings m = dx::ParseGamepadMappings(text, platform);
        Check(m.Problems.size() <= dx::MaxReportedMappingProblems, "problems bounded");
        Check(m.MoreProblems == 0 || m.Problems.size() == dx::MaxReportedMappingProblems,
              "problems counted only once the list is full");
        for (const std::string& p : m.Problems) {
            Check(p.rfind("line ", 0) == 0, "a problem names its line");
        }
        for (const auto& [guid, line] : m.ByGuid) {
            Check(IsLowerHexGuid(guid), "a kept mapping's GUID is 32 lowercase hex digits");
            Check(line.size() <= dx::MaxGamepadMappingLine, "a kept line is within the bound");
            Check(text.find(line) != std::string_view::npos,
                  "a kept mapping is a line of the text");
        }
    }
    // The look-up names of a device: the first bytes taken as a GUID string.
    const std::string_view guid = text.substr(0, std::min<std::size_t>(text.size(), 32));
    for (const std::string& g : dx::MappingGuidsFor(guid)) {
        Check(IsLowerHexGuid(g), "a look-up GUID is 32 lowercase hex digits");
    }
    return 0;
}

} // namespace pellory_fuzz
