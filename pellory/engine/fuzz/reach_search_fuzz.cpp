// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the reach search: any bytes become a level, searched with a
// small frame limit so that one input stays well under a second, and what the
// search answers is checked against the engine; the first floor it does not
// reach is explained.
//
// Input: byte 0 chooses how the rest becomes a search:
//   bit 0  the records are repeated until the level has the game's 181 lines,
//          so that both platforms exist even for a short input;
//   bit 1  the walker starts just above line 0's first end point (the input
//          then controls the start fully) rather than at the game's start;
//   bits 2-3  the frame limit, 500 << that;
//   bits 4-5  both set: the first floor the search does not reach is
//          explained (some hundred jumps: slow, so for a quarter of inputs).
#include "fuzz_entries.h"

#include "engine.h"
#include "game_setup.h"
#include "reach.h"
#include "why_not.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pellory_fuzz {

namespace {

void Check(bool Ok, const char* What) {
    if (!Ok) {
        std::fprintf(stderr, "reach_search_fuzz: invariant broken: %s\n", What);
        std::abort();
    }
}

// Routes replayed per input: each costs as many frames as it is long.
constexpr int RoutesReplayed = 3;

} // namespace

int FuzzReachSearch(const uint8_t* Data, size_t Size) {
    const uint8_t control = Size > 0 ? Data[0] : 0;
    std::vector<uint8_t> level(Size > 0 ? Data + 1 : Data, Data + Size);
    const size_t records = (level.size() + CLines::RecordSize - 1) / CLines::RecordSize;
    const auto gameLines = static_cast<size_t>(pellory::GameMinimumLines);
    if ((control & 1) != 0 && records > 0 && records < gameLines) {
        level.resize(records * CLines::RecordSize, 0);
        for (size_t i = records; i < gameLines; ++i) {
            const size_t from = (i % records) * CLines::RecordSize;
            level.insert(level.end(), level.begin() + static_cast<std::ptrdiff_t>(from),
                         level.begin() + static_cast<std::ptrdiff_t>(from + CLines::RecordSize));
        }
    }
    CLines lines;
    try {
        lines.LoadFromBytes(level);
    } catch (const CRangeError&) {
        // The search refuses such a map the same way, before any frame.
        try {
            reach::Search(level);
        } catch (const CRangeError&) {
            return 0;
        }
        Check(false, "a map of too many records is refused");
    }

    reach::Options o;
    o.MaxFrames = int64_t{500} << ((control >> 2) & 3);
    if ((control & 2) != 0 && lines.LineCount > 0) {
        const CLine& first = *lines.GetLine(0);
        o.Start = reach::Point{first.X1, first.Y1 > INT32_MIN + 4 ? first.Y1 - 4 : INT32_MIN};
    }
    int64_t reports = 0;
    o.OnProgress = [&reports](const reach::Progress& P) {
        Check(P.FloorsStood >= 0 && P.FloorsStood <= P.Floors, "progress counts floors");
        ++reports;
    };
    const reach::Result r = reach::Search(level, o);
    Check(reports > 0, "progress reported at the end");
    Check(!r.Cancelled, "not cancelled");
    Check(r.Truncated == (r.Frames >= o.MaxFrames), "truncated exactly at the limit");
    const auto count = static_cast<size_t>(lines.LineCount);
    Check(r.Stood.size() == count && r.Landed.size() == count && r.StoodLeg.size() == count,
          "one entry a line");
    for (const reach::Result::Leg& leg : r.Legs) {
        Check(leg.Parent >= -1 && leg.Parent < static_cast<int32_t>(r.Legs.size()),
              "a leg's parent is a leg");
    }
    for (const reach::Fall& f : r.Falls) {
        Check(f.Leg >= 0 && static_cast<size_t>(f.Leg) < r.Legs.size(), "a fall has its leg");
        Check(f.LastLine >= -1 && f.LastLine < lines.LineCount, "a fall's last line is a line");
    }
    Check(static_cast<int64_t>(r.Falls.size()) <= r.Escapes, "each fall counted");

    // A few routes, replayed from the start, end on their line, as the
    // search claims.
    int replayed = 0;
    for (size_t line = 0; line < count && replayed < RoutesReplayed; ++line) {
        if (!r.Stood[line]) {
            continue;
        }
        ++replayed;
        reach::Game g(level, o.Start);
        for (const pellory::FrameKeys k : reach::Route(r, static_cast<int32_t>(line))) {
            g.Frame(k);
        }
        Check(g.Engine.StandLine == static_cast<int32_t>(line), "a route ends on its line");
    }
    const std::vector<int32_t> unreached = reach::UnreachedFloors(lines, r);
    for (const int32_t line : unreached) {
        Check(!r.Stood[static_cast<size_t>(line)], "an unreached floor was not stood on");
    }

    // Why the first floor not reached was not, on the same frame limit.
    if (!unreached.empty() && (control & 0x30) == 0x30) {
        const reach::WhyNot w = reach::Explain(level, r, unreached.front(), o);
        Check(w.Why != reach::WhyNot::Reached && w.Why != reach::WhyNot::NotAFloor,
              "an unreached floor is explained");
        Check(w.From < 0 || (r.Stood[static_cast<size_t>(w.From)] && !w.Arc.empty()),
              "the best jump starts on a reached floor and has its arc");
        Check(!w.Text.empty(), "the explanation is in words");
    }

    // The jumps from where line 0 begins.
    if (lines.LineCount > 0) {
        const CLine& first = *lines.GetLine(0);
        for (const reach::Landing& j : reach::JumpsFrom(level, {first.X1, first.Y1})) {
            Check(!j.Path.empty(), "a jump has a path");
            Check(!j.Landed || (j.Line >= 0 && j.Line < lines.LineCount), "landed on a line");
        }
    }
    return 0;
}

} // namespace pellory_fuzz
