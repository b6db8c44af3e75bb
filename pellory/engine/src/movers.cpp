// SPDX-License-Identifier: GPL-3.0-or-later
// Moving platforms: lines that swing back and forth and carry the walker.
#include "engine.h"

#include "arith.h"

using namespace pellory_engine_detail;

bool CEngine::AddMover(int32_t LineIndex, int32_t MoveX, int32_t MoveY, int32_t RangeX,
                       int32_t RangeY, bool AutoStart, bool YFollowsMove) {
    if (MoverCount >= MoverCapacity) {
        return false;
    }
    auto m = std::make_unique<CMovingObjects>();
    m->LineIndex = LineIndex;
    m->MoveX = MoveX;
    m->MoveY = MoveY;
    m->RangeX = RangeX;
    m->RangeY = RangeY;
    m->AutoStart = AutoStart;
    m->YFollowsMove = YFollowsMove;
    m->Active = AutoStart; // a waiting mover starts when the walker stands on it
    Movers[static_cast<std::size_t>(MoverCount)] = std::move(m);
    MoverCount += 1;
    return true;
}

void CEngine::MoveMovers() {
    for (int32_t i = 0; i < MoverCount; ++i) {
        CMovingObjects* M = GetMover(i);
        // StandLine is the previous tick's probe result.
        if (!M->AutoStart && M->LineIndex == StandLine) {
            M->Active = true;
        }
        if (!M->Active) {
            continue;
        }
        CLine* L = GetLine(M->LineIndex);

        // The direction flips in the tick the counter leaves 0..Range, and
        // that tick already moves the other way: the counter swings between
        // -1 and Range + 1. Counters and shifts wrap modulo 2^32, so even a
        // line at the edge of the plane keeps its exact shape.
        const bool countUp = (M->MoveY > 0) == M->YFollowsMove;
        M->TravelY = WrapAdd(M->TravelY, countUp ? 1 : -1);
        if (M->TravelY > M->RangeY) {
            M->MoveY = WrapNeg(M->MoveY);
        }
        if (M->TravelY < 0) {
            M->MoveY = WrapNeg(M->MoveY);
        }
        // Shifted without UpdateGeometry: a shift keeps the wall flag true.
        L->Y1 = WrapAdd(L->Y1, M->MoveY);
        L->Y2 = WrapAdd(L->Y2, M->MoveY);
        L->TileY = WrapAdd(L->TileY, M->MoveY);

        M->TravelX = WrapAdd(M->TravelX, M->MoveX > 0 ? 1 : -1);
        if (M->TravelX > M->RangeX) {
            M->MoveX = WrapNeg(M->MoveX);
        }
        if (M->TravelX < 0) {
            M->MoveX = WrapNeg(M->MoveX);
        }
        L->X1 = WrapAdd(L->X1, M->MoveX);
        L->X2 = WrapAdd(L->X2, M->MoveX);
        L->TileX = WrapAdd(L->TileX, M->MoveX);

        if (M->LineIndex == StandLine) {
            CarrierLine = StandLine;
            CarrierMover = i;
        }
    }
}
