// SPDX-License-Identifier: GPL-3.0-or-later
// The map check: counts and the problems that would hurt the game.
#include "map_tool.h"

#include "map_maker.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

namespace pmap {

namespace {

// A walker probing a line may stand this far from it: the view is 640 x 480
// and the probe looks at lines whose ends lie within it (plus 32 px right
// and 64 px above), and the probe lines reach 100 px up from the foot.
constexpr int64_t WalkerReach = 1024;

constexpr int64_t Limit32 = int64_t{1} << 31;

int64_t Abs(int64_t v) {
    return v < 0 ? -v : v;
}

std::string Describe(int32_t Position, const CLine& L) {
    return "line " + std::to_string(Position) + " (" + std::to_string(L.X1) + "," +
           std::to_string(L.Y1) + ")-(" + std::to_string(L.X2) + "," + std::to_string(L.Y2) + ")";
}

} // namespace

Sweep PlatformReach(int32_t Position) {
    for (const pellory::MoverSetting& m : pellory::MoverSettings) {
        if (Position == m.LineIndex) {
            return pellory::SweepOf(m);
        }
    }
    return {};
}

int64_t LargestProbeTerm(const CLine& L, const Sweep& S) {
    // Everything in 64 bits: the inputs are int32, so no term here overflows.
    const int64_t x1 = L.X1, y1 = L.Y1, x2 = L.X2, y2 = L.Y2;
    const int64_t left = std::min(x1, x2) - S.Left - WalkerReach;
    const int64_t right = std::max(x1, x2) + S.Right + WalkerReach;
    const int64_t top = std::min(y1, y2) - S.Up - WalkerReach;
    const int64_t bottom = std::max(y1, y2) + S.Down + WalkerReach;
    // Largest size of any x or y the walker's probe can hold near this line.
    const int64_t xa = std::max(Abs(left), Abs(right));
    const int64_t ya = std::max(Abs(top), Abs(bottom));
    // The line as it may lie after a platform shifted it.
    const int64_t lx = std::max(Abs(x1), Abs(x2)) + std::max(S.Left, S.Right);
    const int64_t ly = std::max(Abs(y1), Abs(y2)) + std::max(S.Up, S.Down);

    const int64_t dx = Abs(x2 - x1);
    const int64_t dy = Abs(y2 - y1);
    int64_t worst = xa * ya; // the probe lines' own x*y products
    if (L.IsWall) {
        // Wall scan: the wall's x*y products, and 50 * x * (y2 - y1).
        worst = std::max({worst, lx * ly * 2, 50 * lx * dy});
    } else if (!IsPoint(L)) {
        // Ground scan: the line's c = x1*y2 - x2*y1, the distance's
        // A*X + B*Y + C and A*A + B*B, and the intersection's b2*c1, where
        // c1 = 132 * X.
        const int64_t c = 2 * lx * ly;
        worst = std::max(
            {worst, c, dy * xa + dx * ya + c, dx * dx + dy * dy, 132 * dx * xa, dy * xa + c});
    }
    return worst;
}

bool CheckReport::GameRejects() const {
    return std::any_of(Problems.begin(), Problems.end(),
                       [](const Problem& P) { return P.Rejects; });
}

CheckReport CheckLevel(CLines& Lines) {
    CheckReport report;
    const auto add = [&report](int32_t Line, std::string Text, bool Rejects) {
        report.Problems.push_back({std::move(Text), Line, Rejects});
    };
    report.Lines = Lines.LineCount;
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        const CLine& L = *Lines.GetLine(i);
        if (L.IsWall) {
            ++report.Walls;
        } else if (IsPoint(L)) {
            ++report.ZeroLength;
        } else {
            ++report.Floors;
        }
        if (L.TileIndex < 0 || L.TileIndex >= TileCount) {
            add(i,
                Describe(i, L) + ": tile index " + std::to_string(L.TileIndex) + " outside " +
                    TileRange(),
                true);
        }
        const int32_t fields[] = {L.X1, L.Y1, L.X2, L.Y2, L.TileX, L.TileY};
        const bool outside = std::any_of(std::begin(fields), std::end(fields), [](int32_t v) {
            return v < -CoordinateLimit || v > CoordinateLimit;
        });
        if (outside) {
            add(i,
                Describe(i, L) + " tile (" + std::to_string(L.TileX) + "," +
                    std::to_string(L.TileY) + "): coordinate outside the safe range -" +
                    std::to_string(CoordinateLimit) + ".." + std::to_string(CoordinateLimit),
                true);
        } else if (const int64_t term = LargestProbeTerm(L, PlatformReach(i)); term >= Limit32) {
            add(i,
                Describe(i, L) +
                    ": too long for the engine's 32-bit arithmetic (a probe term reaches " +
                    std::to_string(term) + ", limit 2^31)",
                true);
        }
    }
    if (Lines.LineCount < GameMinimumLines) {
        add(-1,
            "only " + std::to_string(Lines.LineCount) +
                (Lines.LineCount == 1 ? " line" : " lines") + ": the game needs at least " +
                std::to_string(GameMinimumLines) + " (lines 179 and 180 are its moving platforms)",
            true);
    }
    for (const int32_t p : {pellory::Lift.LineIndex, pellory::Elevator.LineIndex}) {
        if (p >= Lines.LineCount) {
            continue;
        }
        const CLine& L = *Lines.GetLine(p);
        if (L.IsWall) {
            add(p, Describe(p, L) + " is a wall, but the game moves it as a platform", true);
        } else if (IsPoint(L)) {
            add(p, Describe(p, L) + " has zero length, but the game moves it as a platform", true);
        }
    }
    // As the game shows it: the helpers' rules, checked on any map.
    std::vector<Record> records;
    records.reserve(static_cast<std::size_t>(Lines.LineCount));
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        records.push_back(RecordOf(*Lines.GetLine(i)));
    }
    const ViewRange view = CameraRange(records);
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        const Record& r = records[static_cast<std::size_t>(i)];
        if (!TileAlwaysDrawn(r, view) && !TileRepeatedByDrawnLine(records, i, view)) {
            add(i,
                Describe(i, *Lines.GetLine(i)) + ": its tile " +
                    std::string(TileName(r.TileIndex).value_or("?")) + " at (" +
                    std::to_string(r.TileX) + "," + std::to_string(r.TileY) +
                    ") lies beyond the line's end points, so the game leaves it out while part of "
                    "it is still on screen (draw tile-wide lines, or anchor the tile at the "
                    "line's ends)",
                false);
        }
        if (const std::vector<int32_t> floors = FloorsBeforeWall(records, i); !floors.empty()) {
            const int32_t f = floors.front();
            report.Problems.push_back(
                {Describe(i, *Lines.GetLine(i)) +
                     ": a wall that links to nothing it touches: line " + std::to_string(f) +
                     " starts on it but comes before it, and the game links a floor only to "
                     "walls before it (fix: exchange lines " +
                     std::to_string(i) + " and " + std::to_string(f) + ")",
                 i, false, f});
        }
    }
    return report;
}

CheckReport CheckMapFile(const std::string& Path) {
    CLines lines;
    const LoadedMap map = LoadMapFile(Path, lines);
    CheckReport report = CheckLevel(lines);
    if (map.CutShort) {
        report.Problems.push_back({"file length " + std::to_string(map.Bytes) +
                                       " is not a multiple of 28: the last record is cut short",
                                   -1, true});
    }
    if (map.TooMany) {
        report.Problems.push_back({"more than " + std::to_string(CLines::LineCapacity) +
                                       " records: the game's loader stops with a range error",
                                   -1, true});
    }
    return report;
}

} // namespace pmap
