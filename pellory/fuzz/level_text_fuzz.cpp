// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the level's text form and the level check: any bytes are
// read as a level text. A refusal must name the text and a line within it; a
// text read must check without fault, count its lines consistently, and
// write back to a text that reads to the same map.
#include "fuzz_entries.h"

#include "map_tool.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace pellory_fuzz {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "level_text_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

} // namespace

int FuzzLevelText(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    std::size_t lineCount = 0;
    for (const char c : text) {
        lineCount += c == '\n' ? 1 : 0;
    }
    CLines lines;
    try {
        pmap::ReadLevelText(text, "f.txt", lines);
    } catch (const pmap::TextError& e) {
        Check(e.File == "f.txt", "a refusal names the text");
        Check(e.Line >= 0 && static_cast<std::size_t>(e.Line) <= lineCount + 1,
              "a refusal's line lies within the text");
        Check(std::string(e.what()).rfind("f.txt:", 0) == 0, "the message starts with the text");
        return 0;
    }
    Check(lines.LineCount <= CLines::LineCapacity, "at most a map's lines");

    const pmap::CheckReport report = pmap::CheckLevel(lines);
    Check(report.Lines == lines.LineCount, "the check counts every line");
    Check(report.Walls + report.Floors + report.ZeroLength == report.Lines,
          "every line is a wall, a floor or a point");
    for (const pmap::Problem& p : report.Problems) {
        Check(!p.Text.empty(), "a problem says what it is");
        Check(p.Line >= -1 && p.Line < lines.LineCount, "a problem names a line of the level");
        Check(p.SwapWith >= -1 && p.SwapWith < lines.LineCount, "a fix names a line of the level");
    }

    std::ostringstream written;
    pmap::WriteLevelText(lines, written);
    CLines again;
    pmap::ReadLevelText(std::string_view(written.str()), "again.txt", again);
    Check(again.SaveToBytes() == lines.SaveToBytes(), "the written text reads to the same map");
    return 0;
}

} // namespace pellory_fuzz
