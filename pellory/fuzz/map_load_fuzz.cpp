// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the map file and the line set's editing operations: any byte
// string is loaded as a map, saved again, checked line by line, and then
// edited by up to eight operations that the same bytes choose.
#include "fuzz_entries.h"

#include "engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace pellory_fuzz {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "map_load_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

/// Everything DeleteLine copies, to compare a line with its earlier self.
struct LineFields {
    int32_t X1, Y1, X2, Y2, TileX, TileY, TileIndex;
    bool IsWall;
    int32_t LeftJoinWall, RightJoinWall, LeftPassWall, RightPassWall;
    bool operator==(const LineFields&) const = default;
};

LineFields FieldsOf(const CLine& L) {
    return {L.X1,           L.Y1,           L.X2,     L.Y2,           L.TileX,
            L.TileY,        L.TileIndex,    L.IsWall, L.LeftJoinWall, L.RightJoinWall,
            L.LeftPassWall, L.RightPassWall};
}

std::vector<LineFields> Snapshot(CLines& set) {
    std::vector<LineFields> out;
    for (int32_t i = 0; i < set.LineCount; ++i) {
        out.push_back(FieldsOf(*set.GetLine(i)));
    }
    return out;
}

/// The table holds exactly LineCount lines, each knowing its position, with
/// links only to the left. Every slot is looked at when `AllSlots`; otherwise
/// the two around the count, where an edit would go wrong.
void CheckTable(CLines& set, bool AllSlots) {
    Check(set.LineCount >= 0 && set.LineCount <= CLines::LineCapacity, "count within capacity");
    const int32_t from = AllSlots ? 0 : std::max(set.LineCount - 1, 0);
    const int32_t to =
        AllSlots ? CLines::LineCapacity : std::min(set.LineCount + 1, CLines::LineCapacity);
    for (int32_t i = from; i < to; ++i) {
        Check((set.Lines[static_cast<size_t>(i)] != nullptr) == (i < set.LineCount),
              "slots in use are exactly 0..LineCount-1");
    }
    for (int32_t i = 0; i < set.LineCount; ++i) {
        const CLine& L = *set.GetLine(i);
        Check(L.Index == i, "Index equals position");
        Check(L.RightJoinWall == -1 && L.RightPassWall == -1, "right-hand links are never set");
    }
}

/// The links the rule gives line K: to the last lower wall whose second end
/// point is on K's first point's vertical, a join when the points meet, a
/// pass when K's lies above. `Found` is false when no lower wall qualifies.
struct Links {
    int32_t Join = -1;
    int32_t Pass = -1;
    bool Found = false;
};
Links RuleLinks(CLines& set, int32_t k) {
    const CLine& L = *set.GetLine(k);
    Links out;
    for (int32_t i = 0; i < k; ++i) {
        const CLine& W = *set.GetLine(i);
        if (!W.IsWall || W.X2 != L.X1) {
            continue;
        }
        if (W.Y2 == L.Y1) {
            out = {i, -1, true};
        } else if (L.Y1 < W.Y2) {
            out = {-1, i, true};
        }
    }
    return out;
}

/// Right after a load every link is the one the rule gives.
void CheckLinks(CLines& set) {
    for (int32_t k = 0; k < set.LineCount; ++k) {
        const CLine& L = *set.GetLine(k);
        Check(L.IsWall == (L.X1 == L.X2 && L.Y1 != L.Y2), "wall flag matches the end points");
        const Links rule = RuleLinks(set, k);
        Check(L.LeftJoinWall == rule.Join, "join link");
        Check(L.LeftPassWall == rule.Pass, "pass link");
    }
}

/// Reads little-endian numbers from the input, wrapping round its end, so
/// the operations' arguments come from the same bytes as the map.
class Reader {
public:
    Reader(const uint8_t* Data, size_t Size) : Data_(Data), Size_(Size) {}
    uint8_t Byte() { return Size_ == 0 ? 0 : Data_[Pos_++ % Size_]; }
    int32_t Int() {
        uint32_t v = 0;
        for (int b = 0; b < 4; ++b) {
            v |= static_cast<uint32_t>(Byte()) << (8 * b);
        }
        return static_cast<int32_t>(v);
    }

private:
    const uint8_t* Data_;
    size_t Size_;
    size_t Pos_ = 0;
};

} // namespace

int FuzzMapLoad(const uint8_t* Data, size_t Size) {
    auto set = std::make_unique<CLines>();

    bool rangeError = false;
    try {
        set->LoadFromBytes({Data, Size});
    } catch (const CRangeError&) {
        rangeError = true;
    }

    // Every started record is a line, up to the table's 2001; the saved bytes
    // are the records read, a partial last one padded with zeros.
    const size_t records = (Size + CLines::RecordSize - 1) / CLines::RecordSize;
    const size_t kept = std::min<size_t>(records, CLines::LineCapacity);
    Check(rangeError == (records > kept), "a 2002nd record is a range error");
    Check(static_cast<size_t>(set->LineCount) == kept, "one line per record");
    Check(!set->Cleared || kept == 0, "a loaded line clears the Cleared flag");
    CheckTable(*set, false);
    CheckLinks(*set);
    const std::vector<uint8_t> saved = set->SaveToBytes();
    std::vector<uint8_t> expect(kept * CLines::RecordSize, 0);
    if (!expect.empty()) {
        std::memcpy(expect.data(), Data, std::min(Size, expect.size()));
    }
    Check(saved == expect, "save reproduces the records");
    // The record codec the tools and tests use reads and writes as the set does.
    const std::vector<MapRecord> decoded = DecodeMapRecords({Data, Size});
    Check(decoded.size() == records, "one decoded record per started record");
    for (size_t i = 0; i < kept; ++i) {
        Check(RecordOf(*set->GetLine(static_cast<int32_t>(i))) == decoded[i],
              "the decoder reads a record as the loader does");
    }
    Check(EncodeMapRecords(std::span(decoded).first(kept)) == saved,
          "the encoder writes records as the set saves them");

    // Loading what was saved gives the same set again, links included.
    {
        const std::vector<LineFields> before = Snapshot(*set);
        // Kept from input to input: a load begins by clearing, so what the
        // previous input left in it cannot matter (and so it is checked too).
        static CLines again;
        again.LoadFromBytes(saved);
        Check(Snapshot(again) == before, "load of a save gives the same lines");
    }

    // Linking again changes nothing: each line was linked from the same lower
    // lines when it was added.
    {
        const std::vector<LineFields> before = Snapshot(*set);
        set->RelinkAll();
        Check(Snapshot(*set) == before, "relink of a loaded set changes nothing");
    }

    Reader in(Data, Size);
    const int ops = 1 + in.Byte() % 8;
    for (int op = 0; op < ops; ++op) {
        const std::vector<LineFields> before = Snapshot(*set);
        const int32_t count = set->LineCount;
        switch (in.Byte() % 6) {
        case 0: { // delete a line, or a position outside the set
            const int32_t k = in.Int() % (count + 2) - (in.Byte() & 1);
            set->DeleteLine(k);
            std::vector<LineFields> expected = before;
            if (k >= 0 && k < count) {
                expected.erase(expected.begin() + k); // links copied, not renumbered
            }
            Check(Snapshot(*set) == expected, "delete moves the later lines down one place");
            break;
        }
        case 1: { // append a line
            const CPoint p1{in.Int(), in.Int()};
            const CPoint p2{in.Int(), in.Int()};
            const bool added = set->AddLine(p1, p2);
            Check(added == (count < CLines::LineCapacity), "add refuses only a full table");
            Check(set->LineCount == count + (added ? 1 : 0), "add stores one line");
            if (added) {
                const CLine& L = *set->GetLine(count);
                Check(L.X1 == p1.X && L.Y1 == p1.Y && L.X2 == p2.X && L.Y2 == p2.Y, "end points");
                Check(L.TileX == 0 && L.TileY == 0 && L.TileIndex == 0, "no tile yet");
                Check(L.IsWall == (p1.X == p2.X && p1.Y != p2.Y), "wall flag of a new line");
                Check(L.LeftJoinWall >= -1 && L.LeftJoinWall < count, "join links a lower line");
                Check(L.LeftPassWall >= -1 && L.LeftPassWall < count, "pass links a lower line");
                Check(!set->Cleared, "an added line clears the Cleared flag");
            }
            Check(std::equal(before.begin(), before.end(), Snapshot(*set).begin()),
                  "add leaves the other lines alone");
            break;
        }
        case 2: { // hit search
            const CRect r{in.Int(), in.Int(), in.Int(), in.Int()};
            set->SetHitRect(r);
            const auto inside = [&r](int32_t x, int32_t y) {
                return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom;
            };
            Check(set->HitIndex >= -1 && set->HitIndex < count, "hit index names a line or none");
            for (int32_t i = set->HitIndex + 1; i < count; ++i) {
                const CLine& L = *set->GetLine(i);
                Check(!inside(L.X1, L.Y1) && !inside(L.X2, L.Y2), "the highest match wins");
            }
            if (set->HitIndex >= 0) {
                const CLine& L = *set->GetLine(set->HitIndex);
                Check(inside(L.X1, L.Y1) || inside(L.X2, L.Y2), "the hit has an end point inside");
            }
            Check(Snapshot(*set) == before, "hit search changes no line");
            break;
        }
        case 3: // relink after whatever came before
            set->RelinkAll();
            for (int32_t k = 0; k < set->LineCount; ++k) {
                // Links are not reset first: a line with no qualifying wall
                // keeps what it had, even a position a delete left stale.
                const CLine& L = *set->GetLine(k);
                const Links rule = RuleLinks(*set, k);
                if (rule.Found) {
                    Check(L.LeftJoinWall == rule.Join && L.LeftPassWall == rule.Pass,
                          "relink sets the rule's link");
                } else {
                    Check(L.LeftJoinWall == before[static_cast<size_t>(k)].LeftJoinWall &&
                              L.LeftPassWall == before[static_cast<size_t>(k)].LeftPassWall,
                          "relink keeps a link the rule does not replace");
                }
            }
            break;
        case 4: // clear, twice in a row
            set->Clear();
            Check(set->LineCount == 0 && set->Cleared, "clear empties the set");
            set->Clear();
            Check(set->LineCount == 0 && set->Cleared, "a second clear does nothing");
            break;
        default: // the save still writes one record per line
            Check(set->SaveToBytes().size() == static_cast<size_t>(count) * CLines::RecordSize,
                  "save size follows the count");
            break;
        }
        CheckTable(*set, false);
    }
    CheckTable(*set, true);
    return 0;
}

} // namespace pellory_fuzz
