// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the level editor's document: the bytes are a sequence of
// edits (add a line, ground or a wall, move, retile, delete, reorder, make a
// platform, exchange, select, undo, redo) with their arguments, on a new
// level or an empty one. After every edit the engine's lines are the
// document's records and a playable level keeps its lines; at the end
// undoing everything gives the start back, redoing gives the end again, and
// platforms that cannot move are a problem the check says the game rejects.
#include "fuzz_entries.h"

#include "level_document.h"
#include "map_maker.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace pellory_fuzz {

namespace {

using leveldoc::LevelDocument;
using leveldoc::Record;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "leveldoc_edits_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

/// The input read front to back; past its end every read is zero.
class Bytes {
public:
    Bytes(const std::uint8_t* Data, std::size_t Size) : Data_(Data), Size_(Size) {}
    bool More() const { return Pos_ < Size_; }
    std::uint8_t Byte() { return Pos_ < Size_ ? Data_[Pos_++] : 0; }
    std::int32_t Int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = (v << 8) | Byte();
        }
        return static_cast<std::int32_t>(v);
    }
    /// Mostly a coordinate near the level, sometimes any int32.
    std::int32_t Coordinate() {
        const std::uint8_t how = Byte();
        if ((how & 7) == 0) {
            return Int32();
        }
        return static_cast<std::int32_t>(((how << 8) | Byte()) % 3000) - 500;
    }
    std::int32_t Index(std::int32_t Count) {
        return Count > 0 ? ((Byte() << 8) | Byte()) % Count : 0;
    }

private:
    const std::uint8_t* Data_;
    std::size_t Size_;
    std::size_t Pos_ = 0;
};

void CheckDocument(const LevelDocument& Doc, bool Playable) {
    const CLines& lines = Doc.Lines();
    Check(lines.LineCount == Doc.Count(), "the engine holds every record");
    for (std::int32_t i = 0; i < Doc.Count(); ++i) {
        Check(RecordOf(*lines.GetLine(i)) == Doc.Records()[static_cast<std::size_t>(i)],
              "each engine line is its record");
    }
    for (const std::int32_t s : Doc.Selection()) {
        Check(s >= 0 && s < Doc.Count(), "the selection lies within the level");
    }
    if (Playable) {
        Check(Doc.Count() >= pellory::GameMinimumLines, "a level that played keeps its lines");
    }
}

/// A platform made a wall or a point (which the editor allows, as an edit
/// in passing) is a problem the game rejects.
void CheckPlatforms(LevelDocument& Doc) {
    if (Doc.Count() < pellory::GameMinimumLines) {
        return;
    }
    bool broken = false;
    for (const std::int32_t p : {pellory::Lift.LineIndex, pellory::Elevator.LineIndex}) {
        const CLine& L = Doc.Line(p);
        broken = broken || L.IsWall || (L.X1 == L.X2 && L.Y1 == L.Y2);
    }
    if (broken) {
        Check(Doc.Check().GameRejects(), "a platform that cannot move is a rejecting problem");
    }
}

} // namespace

int FuzzLeveldocEdits(const std::uint8_t* Data, std::size_t Size) {
    Bytes in(Data, Size);
    LevelDocument doc;
    const bool playable = (in.Byte() & 1) == 0;
    if (playable) {
        doc.New();
    } else {
        doc.NewEmpty();
    }
    const std::vector<Record> start = doc.Records();
    for (int step = 0; step < 24 && in.More(); ++step) {
        const std::int32_t n = doc.Count();
        const std::uint8_t op = in.Byte();
        switch (op % 12) {
        case 0: {
            const std::int32_t x1 = in.Coordinate(), y1 = in.Coordinate();
            doc.AddLine(leveldoc::DefaultTileFor(x1, y1, in.Coordinate(), in.Coordinate()));
            break;
        }
        case 1: {
            const CPoint a{in.Coordinate(), in.Coordinate()};
            const CPoint b{in.Coordinate(), in.Coordinate()};
            // Shallow earth: deep layers make levels of thousands of lines
            // whose every edit rebuilds slowly, and add no new paths.
            doc.AddLines(pmap::GroundChain(a, b, in.Byte() % 80), "Draw ground");
            break;
        }
        case 2: {
            const CPoint a{in.Coordinate(), in.Coordinate()};
            doc.AddLines(pmap::WallWithBlocks(a, {a.X, in.Coordinate()}), "Draw wall");
            break;
        }
        case 3: {
            if (n == 0) {
                break;
            }
            const std::int32_t line = in.Index(n);
            const Record moved = leveldoc::Shifted(doc.Records()[static_cast<std::size_t>(line)],
                                                   in.Coordinate(), in.Coordinate());
            doc.SetRecord(line, moved, "Move", (in.Byte() & 1) != 0);
            break;
        }
        case 4: {
            std::set<std::int32_t> doomed;
            for (int k = in.Byte() % 8; k >= 0 && n > 0; --k) {
                doomed.insert(in.Index(n));
            }
            doc.DeleteLines(doomed);
            break;
        }
        case 5:
            doc.MoveLine(in.Index(n), (in.Byte() & 1) != 0 ? 1 : -1);
            break;
        case 6:
            doc.MakePlatform((in.Byte() & 1) != 0 ? leveldoc::Platform::Lift
                                                  : leveldoc::Platform::Elevator,
                             in.Index(n));
            break;
        case 7:
            doc.ExchangeLines(in.Index(n), in.Index(n));
            break;
        case 8: {
            std::vector<std::pair<std::int32_t, Record>> changes;
            for (int k = in.Byte() % 4; k >= 0 && n > 0; --k) {
                const std::int32_t p = in.Index(n);
                Record r = doc.Records()[static_cast<std::size_t>(p)];
                r.TileIndex = in.Byte() % 30 - 2; // out of range now and then
                r.TileX = in.Coordinate();
                changes.emplace_back(p, r);
            }
            doc.SetRecords(changes, "Tiles");
            break;
        }
        case 9: {
            std::set<std::int32_t> chosen;
            for (int k = in.Byte() % 4; k > 0; --k) {
                chosen.insert(in.Int32() % (n + 2)); // outside the level now and then
            }
            doc.SetSelection(chosen);
            break;
        }
        case 10:
            doc.Undo();
            break;
        default:
            doc.Redo();
            break;
        }
        CheckDocument(doc, playable);
    }

    const std::vector<Record> end = doc.Records();
    const std::size_t done = doc.DoneCount();
    while (doc.CanUndo()) {
        doc.Undo();
    }
    Check(doc.Records() == start, "undoing every edit gives the start back");
    while (doc.DoneCount() < done) {
        doc.Redo();
    }
    Check(doc.Records() == end, "redoing them gives the end again");
    CLines reread;
    reread.LoadFromBytes(doc.Lines().SaveToBytes());
    Check(reread.SaveToBytes() == EncodeMapRecords(end), "the saved bytes are the records");
    CheckPlatforms(doc);
    return 0;
}

} // namespace pellory_fuzz
