// SPDX-License-Identifier: GPL-3.0-or-later
// The level's line set: lines, links between floors and walls, hit search.
#include "engine.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <span>
#include <vector>

bool IsBetween(int32_t V, int32_t A, int32_t B) {
    if (B > A) {
        return A <= V && V <= B;
    }
    if (B < A) {
        return B <= V && V <= A;
    }
    return false;
}

void CLine::SetX1(int32_t Value) {
    X1 = Value;
    UpdateGeometry();
}

void CLine::SetY1(int32_t Value) {
    Y1 = Value;
    UpdateGeometry();
}

void CLine::SetX2(int32_t Value) {
    X2 = Value;
    UpdateGeometry();
}

void CLine::SetY2(int32_t Value) {
    Y2 = Value;
    UpdateGeometry();
}

void CLine::UpdateGeometry() {
    // A zero-length line is no wall: the wall scan needs Y1 != Y2.
    IsWall = IsWallShape(X1, Y1, X2, Y2);
}

CLines::~CLines() = default;

void CLines::LinkNeighbours(int32_t K) {
    if (K <= 0 || K > LineCount - 1) {
        return;
    }
    CLine* L = GetLine(K);
    for (int32_t i = 0; i < K; ++i) {
        const CLine* W = GetLine(i);
        if (!W->IsWall || L->X1 != W->X2) {
            continue;
        }
        if (L->Y1 == W->Y2) {
            L->LeftJoinWall = i;
            L->LeftPassWall = -1;
        } else if (L->Y1 < W->Y2) {
            // Our first end point lies above the wall's lower end on the same
            // vertical: a walker on this line may pass that wall leftwards.
            L->LeftPassWall = i;
            L->LeftJoinWall = -1;
        }
    }
}

void CLines::FindLineAt(int32_t& Position) {
    Position = -1;
    const auto inside = [this](int32_t x, int32_t y) {
        return HitRect.Left <= x && x < HitRect.Right && HitRect.Top <= y && y < HitRect.Bottom;
    };
    for (int32_t i = 0; i < LineCount; ++i) {
        const CLine* L = GetLine(i);
        if (inside(L->X1, L->Y1) || inside(L->X2, L->Y2)) {
            Position = i;
        }
    }
}

bool CLines::AddLine(CPoint P1, CPoint P2) {
    if (LineCount >= LineCapacity) {
        return false;
    }
    AppendUnlinked(P1, P2);
    LinkNeighbours(LineCount - 1);
    return true;
}

void CLines::AppendUnlinked(CPoint P1, CPoint P2) {
    assert(LineCount < LineCapacity);
    auto& slot = Lines[static_cast<std::size_t>(LineCount)];
    slot = std::make_unique<CLine>();
    LineCount += 1;
    slot->Index = LineCount - 1;
    slot->X1 = P1.X;
    slot->Y1 = P1.Y;
    slot->X2 = P2.X;
    slot->Y2 = P2.Y;
    slot->UpdateGeometry();
    Cleared = false;
    ++SetChanges_;
}

namespace {

// The walls met so far, by the x of their second end point, keeping for each x
// only those no later wall at that x shadows: a later wall whose second end
// point lies as low or lower wins every match the earlier one could make. So
// at each x the kept walls run from the lowest end point (the earliest) up to
// the highest (the latest), and the last wall reaching down to a point is
// found by halving.
// What linking reads of a line, side by side (the line objects lie apart).
struct LineEnds {
    int32_t X1, Y1, X2, Y2;
    bool IsWall;
};

class WallsByEndX {
public:
    explicit WallsByEndX(std::span<const LineEnds> Lines) {
        const auto n = static_cast<int32_t>(Lines.size());
        int32_t walls = 0;
        for (const LineEnds& l : Lines) {
            walls += l.IsWall ? 1 : 0;
        }
        const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, 2 * walls));
        shift_ = 64 - std::countr_zero(size);
        keys_.resize(size);
        groups_.assign(size, -1);
        groupOfLine_.assign(static_cast<std::size_t>(n), -1);
        // Each x's walls get a stretch of one table, as long as there are walls at x.
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < n; ++i) {
            const LineEnds* W = &Lines[static_cast<std::size_t>(i)];
            if (!W->IsWall) {
                continue;
            }
            std::size_t at = Home(W->X2);
            while (groups_[at] >= 0 && keys_[at] != W->X2) {
                at = (at + 1) & (size - 1);
            }
            if (groups_[at] < 0) {
                keys_[at] = W->X2;
                groups_[at] = static_cast<int32_t>(counts.size());
                counts.push_back(0);
            }
            groupOfLine_[static_cast<std::size_t>(i)] = groups_[at];
            ++counts[static_cast<std::size_t>(groups_[at])];
        }
        first_.resize(counts.size());
        kept_.assign(counts.size(), 0);
        int32_t start = 0;
        for (std::size_t g = 0; g < counts.size(); ++g) {
            first_[g] = start;
            start += counts[g];
        }
        stack_.resize(static_cast<std::size_t>(walls));
    }

    /// The last wall met so far whose second end point is (X, y) or lies
    /// straight below it, or -1.
    int32_t LastReaching(int32_t X, int32_t Y) const {
        const std::size_t size = keys_.size();
        std::size_t at = Home(X);
        while (groups_[at] >= 0 && keys_[at] != X) {
            at = (at + 1) & (size - 1);
        }
        if (groups_[at] < 0) {
            return -1;
        }
        const auto g = static_cast<std::size_t>(groups_[at]);
        const Kept* begin = stack_.data() + first_[g];
        const Kept* end = begin + kept_[g];
        // Lower ends first (larger Y2): those reaching down to Y lead.
        const Kept* past =
            std::partition_point(begin, end, [Y](const Kept& k) { return k.Y2 >= Y; });
        return past == begin ? -1 : (past - 1)->Line;
    }

    /// Wall Line, the latest yet, joins the walls met.
    void Add(int32_t Line, int32_t Y2) {
        const auto g = static_cast<std::size_t>(groupOfLine_[static_cast<std::size_t>(Line)]);
        Kept* begin = stack_.data() + first_[g];
        int32_t& kept = kept_[g];
        while (kept > 0 && begin[kept - 1].Y2 <= Y2) {
            --kept; // shadowed: as high or higher, and earlier
        }
        begin[kept++] = {Line, Y2};
    }

private:
    struct Kept {
        int32_t Line;
        int32_t Y2;
    };
    std::size_t Home(int32_t X) const {
        return static_cast<std::size_t>(
            (static_cast<uint64_t>(static_cast<uint32_t>(X)) * 0x9E3779B97F4A7C15u) >> shift_);
    }

    int shift_ = 0;
    std::vector<int32_t> keys_;   // open addressing: an x ...
    std::vector<int32_t> groups_; // ... and its walls' group, -1 for a free place
    std::vector<int32_t> groupOfLine_;
    std::vector<int32_t> first_; // per group, where its stretch of stack_ starts
    std::vector<int32_t> kept_;  // per group, how many walls it keeps
    std::vector<Kept> stack_;
};

} // namespace

void CLines::LinkAsAdded(std::span<const MapRecord> Records) {
    // LinkNeighbours(K) scans the walls before K in order and the last match
    // decides both links; that last match is the last wall before K ending at
    // K's first end point or straight below it. The end points are read from
    // the records, side by side, rather than from the line objects.
    assert(Records.size() == static_cast<std::size_t>(LineCount));
    std::vector<LineEnds> ends(Records.size());
    for (std::size_t k = 0; k < Records.size(); ++k) {
        const MapRecord& r = Records[k];
        ends[k] = {r.X1, r.Y1, r.X2, r.Y2, IsWallShape(r.X1, r.Y1, r.X2, r.Y2)};
    }
    WallsByEndX walls(ends);
    for (int32_t k = 0; k < LineCount; ++k) {
        const LineEnds& L = ends[static_cast<std::size_t>(k)];
        if (k > 0) {
            const int32_t i = walls.LastReaching(L.X1, L.Y1);
            if (i >= 0) {
                const bool joined = L.Y1 == ends[static_cast<std::size_t>(i)].Y2;
                CLine* Linked = GetLine(k);
                Linked->LeftJoinWall = joined ? i : -1;
                Linked->LeftPassWall = joined ? -1 : i;
            }
        }
        if (L.IsWall) {
            walls.Add(k, L.Y2);
        }
    }
}

void CLines::RelinkAll() {
    if (LineCount < 1) {
        return;
    }
    for (int32_t k = 0; k < LineCount; ++k) {
        LinkNeighbours(k);
    }
}

void CLines::DeleteLine(int32_t K) {
    if (K < 0 || K > LineCount - 1) {
        return;
    }
    // Contents move down, objects stay: Index keeps equal to the position, and
    // a reference to a surviving position stays valid.
    for (int32_t j = K + 1; j < LineCount; ++j) {
        CLine* to = GetLine(j - 1);
        const CLine* from = GetLine(j);
        to->X1 = from->X1;
        to->Y1 = from->Y1;
        to->X2 = from->X2;
        to->Y2 = from->Y2;
        to->TileX = from->TileX;
        to->TileY = from->TileY;
        to->TileIndex = from->TileIndex;
        to->IsWall = from->IsWall;
        to->LeftJoinWall = from->LeftJoinWall;
        to->RightJoinWall = from->RightJoinWall;
        to->LeftPassWall = from->LeftPassWall;
        to->RightPassWall = from->RightPassWall;
    }
    Lines[static_cast<std::size_t>(LineCount - 1)].reset();
    LineCount -= 1;
    ++SetChanges_;
}

void CLines::Clear() {
    if (Cleared) {
        return;
    }
    for (int32_t i = 0; i < LineCount; ++i) {
        Lines[static_cast<std::size_t>(i)].reset();
    }
    Cleared = true;
    LineCount = 0;
    ++SetChanges_;
}

void CLines::SetHitRect(const CRect& R) {
    HitRect = R;
    FindLineAt(HitIndex);
}
