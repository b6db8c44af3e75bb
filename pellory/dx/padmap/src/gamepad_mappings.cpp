// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamepad_mappings.h"

#include "whole_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace dx {

namespace {

// Accepts upper and lower case digits, so callers pass the text through Lower before using it as a
// key. The cast matters because isxdigit is undefined for negative char values, which bytes above
// 127 can be.
bool IsGuid(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The value of a line's platform field, empty when it has none.
std::string_view PlatformOf(std::string_view line) {
    constexpr std::string_view Field = "platform:";
    const std::size_t at = line.find(Field);
    if (at == std::string_view::npos) {
        return {};
    }
    // The value runs to the next comma, or to the end of the line when none follows:
    // "platform:Linux," and a closing "platform:Linux" both give "Linux". The result is a view
    // into the line and lives no longer than its text.
    std::string_view value = line.substr(at + Field.size());
    return value.substr(0, value.find(','));
}

// Compares without regard to case. The sizes must be compared first, since std::equal is given no
// end for b and would read past a shorter one.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

void TGamepadMappings::Report(std::string problem) {
    if (Problems.size() < MaxReportedMappingProblems) {
        Problems.push_back(std::move(problem));
    } else {
        ++MoreProblems;
    }
}

TGamepadMappings ParseGamepadMappings(std::string_view text, std::string_view platform) {
    TGamepadMappings out;
    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final line break, end is npos and end + 1 would wrap to 0; nothing would then
        // be removed and the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        auto problem = [&](const char* what) {
            // The limit is tested here as well as in Report so that no message is built once the
            // list is full; a file of bad lines then costs only a counter step for each.
            if (out.Problems.size() < MaxReportedMappingProblems) {
                out.Report("line " + std::to_string(lineNo) + ": " + what);
            } else {
                ++out.MoreProblems;
            }
        };
        // Measured before trimming, so trailing blanks count and an overlong comment line is also
        // reported.
        if (line.size() > MaxGamepadMappingLine) {
            problem("too long for a mapping");
            continue;
        }
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        line.remove_prefix(first);
        if (line.find('\0') != std::string_view::npos) {
            problem("not text");
            continue;
        }
        // The length test comes first because it makes reading line[32] valid: 32 digits and the
        // comma need 33 characters.
        if (line.size() < 33 || line[32] != ',' || !IsGuid(line.substr(0, 32))) {
            problem("no device GUID (32 hexadecimal digits and a comma) at the start");
            continue;
        }
        // The name starts at index 33, right after the GUID's comma; a comma found at 33 itself
        // means the name is empty.
        const std::size_t nameEnd = line.find(',', 33);
        if (nameEnd == std::string_view::npos || nameEnd == 33) {
            problem("no device name after the GUID");
            continue;
        }
        // Community lists carry every platform's lines: only this one's count.
        // A line without a platform is meant for every one.
        const std::string_view own = PlatformOf(line);
        if (!own.empty() && !SameText(own, platform)) {
            continue;
        }
        // Assignment replaces an earlier line with the same GUID, so the last one wins. Only the
        // key is lowercased; the stored line keeps its own case.
        out.ByGuid[Lower(line.substr(0, 32))] = std::string(line);
    }
    return out;
}

TMappingsFile ReadGamepadMappingsFile(const std::string& path, std::string_view platform) {
    TMappingsFile file;
    const pellory::WholeFile read =
        pellory::ReadWholeFile(path, MaxGamepadMappingsFileSize, pellory::FileKinds::RegularOnly);
    if (!read.Kind.empty()) {
        file.Error = "it is " + read.Kind + ", not a regular file; it is not read";
        return file;
    }
    if (read.Error != 0) {
        // A missing file returns with Opened false and Error empty, which is how the caller tells
        // it from a failed read.
        if (read.Error != ENOENT) {
            file.Error = std::strerror(read.Error);
        }
        return file;
    }
    // One byte past the limit tells a longer file, even one that grew since
    // it was measured.
    const bool tooLong = read.Bytes.size() > MaxGamepadMappingsFileSize;
    std::string text(read.Bytes.begin(),
                     read.Bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                              read.Bytes.size(), MaxGamepadMappingsFileSize)));
    if (tooLong) {
        // The last line may be cut: it is left out whole.
        const std::size_t lastBreak = text.rfind('\n');
        // Keeps everything through the last line break: "aaa\nbb" has it at 3 and is resized to 4,
        // leaving "aaa\n". Text without a line break is one cut line, so nothing remains.
        text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    file.Opened = true;
    file.Mappings = ParseGamepadMappings(text, platform);
    if (tooLong) {
        // Said first, so a long list of other problems never hides it.
        file.Mappings.Problems.insert(file.Mappings.Problems.begin(),
                                      "larger than " +
                                          std::to_string(MaxGamepadMappingsFileSize >> 20) +
                                          " MiB; the rest is ignored");
        // With 20 problems already listed, the insertion makes 21; the last is moved into the
        // count, which keeps both the limit and the total.
        if (file.Mappings.Problems.size() > MaxReportedMappingProblems) {
            file.Mappings.Problems.pop_back();
            ++file.Mappings.MoreProblems;
        }
    }
    return file;
}

std::vector<std::string> MappingGuidsFor(std::string_view deviceGuid) {
    if (!IsGuid(deviceGuid)) {
        return {};
    }
    std::vector<std::string> out{Lower(deviceGuid)};
    // Bytes 2 and 3 hold the CRC of the device's name, 12 and 13 its version.
    std::string noCrc = out[0];
    // Two digits stand for each byte, so bytes 2 and 3 are characters 4 to 7, and bytes 12 and 13
    // are characters 24 to 27.
    noCrc.replace(4, 4, "0000");
    std::string noVersion = noCrc;
    noVersion.replace(24, 4, "0000");
    // A GUID whose CRC or version is already zero would repeat an entry, so the result holds one
    // to three distinct GUIDs, the most specific first.
    for (const std::string& g : {noCrc, noVersion}) {
        if (std::find(out.begin(), out.end(), g) == out.end()) {
            out.push_back(g);
        }
    }
    return out;
}

} // namespace dx
