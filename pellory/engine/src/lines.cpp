// SPDX-License-Identifier: GPL-3.0-or-later
// The level's line set: lines, links between floors and walls, hit search.
#include "engine.h"

#include <cassert>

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
    LineCount += 1;
    const int32_t k = LineCount - 1;
    auto& slot = Lines[static_cast<std::size_t>(k)];
    slot = std::make_unique<CLine>();
    slot->Index = k;
    slot->X1 = P1.X;
    slot->Y1 = P1.Y;
    slot->X2 = P2.X;
    slot->Y2 = P2.Y;
    slot->UpdateGeometry();
    Cleared = false;
    LinkNeighbours(k);
    return true;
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
}

void CLines::SetHitRect(const CRect& R) {
    HitRect = R;
    FindLineAt(HitIndex);
}
