// SPDX-License-Identifier: GPL-3.0-or-later
// The walker: probe, collision geometry and the per-tick step; the camera.
#include "engine.h"

#include "arith.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

using namespace pellory_engine_detail;

namespace {

// Window of the ground probe: a foot up to 8 px above a line or 7 px below
// it stands on the line.
constexpr int32_t GroundAbove = 8;
constexpr int32_t GroundBelow = -7;
// Window of the wall probe: the candidate point up to 8 px short of a wall
// or 1 px past it is stopped.
constexpr int32_t WallShort = 8;
constexpr int32_t WallPast = -1;
// Lengths of the probe segments. They only give the segments a direction;
// the intersections do not depend on them.
constexpr int32_t WallProbeLength = 50;
constexpr int32_t GroundProbeUp = 100;
constexpr int32_t GroundProbeDown = 32;
// A jump (CEngine::JumpRiseTicks, JumpStep) may not steer during its first
// five ticks.
constexpr int32_t JumpSteerTicks = 5;
constexpr int32_t FallAfterJumpStep = 6;
// FreezeLines: how far around the view's test area the list of lines near it
// reaches, so that it lasts while the view scrolls a few hundred pixels.
constexpr int64_t NearMargin = 256;

// Every position in order: what Probe scans unless FreezeLines was called.
const std::array<int32_t, CLines::LineCapacity> AllPositions = [] {
    std::array<int32_t, CLines::LineCapacity> a{};
    for (int32_t i = 0; i < CLines::LineCapacity; ++i) {
        a[static_cast<std::size_t>(i)] = i;
    }
    return a;
}();

} // namespace

bool CEngine::IsNearView(int32_t Position) {
    const CLine* L = GetLine(Position);
    // Differences in 64 bits: a line and the view may lie at opposite ends
    // of the int32 plane.
    const int64_t dx1 = static_cast<int64_t>(L->X1) - ViewX;
    const int64_t dx2 = static_cast<int64_t>(L->X2) - ViewX;
    const int64_t dy1 = static_cast<int64_t>(L->Y1) - ViewY;
    const int64_t dy2 = static_cast<int64_t>(L->Y2) - ViewY;
    const int64_t right = static_cast<int64_t>(ViewWidth) + 32;
    if (dx1 < 0 && dx2 < 0) {
        return false;
    }
    if (dx1 > right && dx2 > right) {
        return false;
    }
    if (dy1 > ViewHeight && dy2 > ViewHeight) {
        return false;
    }
    if (dy1 < -64 && dy2 < -64) {
        return false;
    }
    return true;
}

bool CEngine::IntersectLines(int32_t Ax1, int32_t Ay1, int32_t Ax2, int32_t Ay2, int32_t Bx1,
                             int32_t By1, int32_t Bx2, int32_t By2, int32_t& X, int32_t& Y) {
    // Line coefficients a*x + b*y + c = 0, formed exactly: in a level of
    // ordinary size every term fits 32 bits, and these are the same numbers.
    const Int128 a1 = static_cast<int64_t>(Ay1) - Ay2;
    const Int128 b1 = static_cast<int64_t>(Ax2) - Ax1;
    const Int128 c1 = static_cast<Int128>(Ax1) * Ay2 - static_cast<Int128>(Ax2) * Ay1;
    const Int128 a2 = static_cast<int64_t>(By1) - By2;
    const Int128 b2 = static_cast<int64_t>(Bx2) - Bx1;
    const Int128 c2 = static_cast<Int128>(Bx1) * By2 - static_cast<Int128>(Bx2) * By1;

    const Int128 det = a1 * b2 - a2 * b1;
    // Parallel (or degenerate) lines have no single intersection, and B
    // vertical gives no y at X: both are no hit rather than a division by zero.
    if (det == 0 || b2 == 0) {
        return false;
    }
    // Quotients in extended precision, then rounded ties-to-even. A point
    // beyond the int32 plane is no hit either.
    int32_t x = 0;
    if (!RoundToInt32(ToLongDouble(b1 * c2 - b2 * c1) / ToLongDouble(det), x)) {
        return false;
    }
    // y is that of B at the rounded x, not at the exact intersection.
    int32_t y = 0;
    if (!RoundToInt32(ToLongDouble(-a2 * x - c2) / ToLongDouble(b2), y)) {
        return false;
    }
    X = x;
    Y = y;
    return true;
}

void CEngine::DistanceToLine(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                             int32_t& Distance) {
    if (X1 == X2) {
        return;
    }
    const Int128 A = static_cast<int64_t>(Y1) - Y2;
    const Int128 B = static_cast<int64_t>(X2) - X1;
    const Int128 C = static_cast<Int128>(X1) * Y2 - static_cast<Int128>(X2) * Y1;
    // B != 0, so the root is positive and e finite.
    const long double e = ToLongDouble(A * X + B * Y + C) / std::sqrt(ToLongDouble(A * A + B * B));
    // Oriented so that a point above the line is positive whichever end comes
    // first. A distance beyond int32 saturates; it lies far outside any window.
    int32_t d = X2 > X1 ? RoundSaturate(-e) : RoundSaturate(e);
    const int32_t spanLeft = std::min(X1, X2);
    const int32_t spanRight = std::max(X1, X2);
    if (X < spanLeft || X > spanRight) {
        // Beyond the line's ends: far enough to miss every probe window.
        d = d > 0 ? 100 : (d < 0 ? -100 : 200);
    }
    Distance = d;
}

void CEngine::FreezeLines() {
    Frozen_ = true;
    NearValid_ = false;
}

std::span<const int32_t> CEngine::ProbeCandidates() {
    const auto count = static_cast<std::size_t>(std::clamp(LineCount, 0, LineCapacity));
    if (!Frozen_) {
        return {AllPositions.data(), count};
    }
    // IsNearView passes a line only if its bounds meet this area (in 64 bits,
    // like the test itself): max x >= left, min x <= right, and so on.
    const int64_t left = ViewX;
    const int64_t right = static_cast<int64_t>(ViewX) + ViewWidth + 32;
    const int64_t top = static_cast<int64_t>(ViewY) - 64;
    const int64_t bottom = static_cast<int64_t>(ViewY) + ViewHeight;
    if (NearValid_ && NearLineCount_ == LineCount && NearMoverCount_ == MoverCount &&
        left >= NearLeft_ && right <= NearRight_ && top >= NearTop_ && bottom <= NearBottom_) {
        return Near_;
    }
    NearLeft_ = left - NearMargin;
    NearRight_ = right + NearMargin;
    NearTop_ = top - NearMargin;
    NearBottom_ = bottom + NearMargin;
    NearLineCount_ = LineCount;
    NearMoverCount_ = MoverCount;
    NearValid_ = true;
    Near_.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(count); ++i) {
        const CLine* L = GetLine(i);
        if (std::max(L->X1, L->X2) >= NearLeft_ && std::min(L->X1, L->X2) <= NearRight_ &&
            std::max(L->Y1, L->Y2) >= NearTop_ && std::min(L->Y1, L->Y2) <= NearBottom_) {
            Near_.push_back(i);
        }
    }
    // The movers' lines move every tick: always candidates.
    for (int32_t m = 0; m < MoverCount; ++m) {
        const int32_t i = GetMover(m)->LineIndex;
        if (i >= 0 && i < LineCount) {
            Near_.push_back(i);
        }
    }
    std::sort(Near_.begin(), Near_.end());
    Near_.erase(std::unique(Near_.begin(), Near_.end()), Near_.end());
    return Near_;
}

void CEngine::Probe(int32_t X, int32_t Y) {
    LeftFree = true;
    RightFree = true;
    StandLine = -1;
    LeftWallLine = -1;
    RightWallLine = -1;
    GroundDistance = 100;
    OnGround = false;

    const int32_t P = SatSub(Y, ProbeOffset); // height at which walls are probed
    // Ascending positions: the wall scan stops at the first wall that
    // stops the step, and of several floors the last one wins.
    const std::span<const int32_t> candidates = ProbeCandidates();

    if (Direction == DirRight || Direction == DirLeft) {
        const bool right = Direction == DirRight;
        // The probe segment only fixes a horizontal direction; wrapping its
        // far end keeps it a proper horizontal line at the plane's edge.
        const int32_t farX = WrapAdd(X, right ? WallProbeLength : -WallProbeLength);
        for (const int32_t i : candidates) {
            const CLine* W = GetLine(i);
            if (!W->IsWall || !IsNearView(i)) {
                continue;
            }
            if (!IntersectLines(W->X1, W->Y1, W->X2, W->Y2, X, P, farX, P, WallHitX, WallHitY)) {
                continue; // no crossing at the probe height: this wall stops nothing
            }
            int32_t distance;
            if (right) {
                distance = RightWallDistance = SatSub(WallHitX, X);
            } else {
                distance = LeftWallDistance = SatSub(X, WallHitX);
            }
            if (IsBetween(P, W->Y1, W->Y2) && distance >= WallPast && distance <= WallShort) {
                if (right) {
                    RightFree = false;
                    RightWallLine = i;
                } else {
                    LeftFree = false;
                    LeftWallLine = i;
                }
                break;
            }
        }
    }

    for (const int32_t i : candidates) {
        const CLine* F = GetLine(i);
        if (F->IsWall || !IsNearView(i)) {
            continue;
        }
        // A zero-length line has no direction to measure from: passed over.
        // So is a vertical line whose wall flag went stale (its fields were
        // written directly), which would otherwise divide by zero below.
        if (F->X1 == F->X2) {
            continue;
        }
        DistanceToLine(X, Y, F->X1, F->Y1, F->X2, F->Y2, GroundDistance);
        if (GroundDistance >= GroundBelow && GroundDistance <= GroundAbove) {
            // The ground point is the y of F straight above or below the foot.
            if (IntersectLines(X, WrapAdd(Y, -GroundProbeUp), X, WrapAdd(Y, GroundProbeDown), F->X1,
                               F->Y1, F->X2, F->Y2, GroundX, GroundY)) {
                // No break: of several lines in the window the last one wins.
                StandLine = i;
                OnGround = true;
                Jumping = false;
            }
        }
    }

    if (StandLine >= 0) {
        // A floor linked to the wall below its start may pass that wall.
        const CLine* S = GetLine(StandLine);
        if (S->LeftPassWall == LeftWallLine) {
            LeftFree = true;
        }
        if (S->RightPassWall == RightWallLine) {
            RightFree = true;
        }
    }
}

void CEngine::ResetInput() {
    JumpKey = false;
    LeftKey = false;
    RightKey = false;
    Direction = DirNone;
}

void CEngine::Step() {
    int32_t x = WalkerX;
    int32_t y = WalkerY;

    if (RightKey) {
        Direction = DirRight;
    }
    if (LeftKey) {
        Direction = DirLeft; // left wins when both are held
    }
    if (JumpKey && OnGround) {
        CarrierLine = -1;
        Jumping = true;
        VerticalStep = JumpStep;
    }
    if (Jumping && JumpTicks < JumpSteerTicks) {
        Direction = DirNone;
    }

    if (Direction == DirRight) {
        x = SatAdd(WalkerX, WalkSpeed);
    } else if (Direction == DirLeft) {
        x = SatSub(WalkerX, WalkSpeed);
    }

    if (!OnGround && !Jumping) {
        y = SatAdd(WalkerY, VerticalStep); // falling
        CarrierLine = -1;
    } else if (OnGround) {
        // The ground the previous probe found at the previous x: on a slope
        // the foot follows one tick late.
        y = GroundY;
    }
    if (OnGround && Jumping) {
        y = SatSub(WalkerY, VerticalStep); // the jump starts this tick
        OnGround = false;
    }
    if (Jumping) {
        if (JumpTicks < JumpRiseTicks) {
            y = SatSub(WalkerY, VerticalStep);
            JumpTicks += 1;
        } else {
            // The top: one tick without vertical motion, then a fall.
            JumpTicks = 0;
            Jumping = false;
            VerticalStep = FallAfterJumpStep;
        }
    }

    Probe(x, y);

    // A walker carried onto another line (or into the air) is no longer
    // carried: the platform's move is added only while it stands on it.
    if (CarrierLine >= 0 && StandLine != CarrierLine) {
        CarrierLine = -1;
    }

    if ((Direction == DirRight && RightFree) || (Direction == DirLeft && LeftFree)) {
        WalkerX = x;
    }
    WalkerY = y; // whatever the probe found

    // CarrierMover is checked because construction leaves CarrierLine at 0
    // before any mover exists.
    if (CarrierLine >= 0 && CarrierMover >= 0 && CarrierMover < MoverCount) {
        WalkerX = SatAdd(WalkerX, GetMover(CarrierMover)->MoveX);
    }
}

void CEngine::MeasureLevel() {
    LevelWidth = 0;
    LevelHeight = 0;
    // The maxima start at 0, so a level wholly at negative coordinates
    // measures 32 by 0. X1 takes no part.
    int32_t m = 0;
    int32_t h1 = 0;
    int32_t h2 = 0;
    for (int32_t i = 0; i < LineCount; ++i) {
        const CLine* L = GetLine(i);
        if (L->X2 >= m) {
            m = L->X2;
        }
        if (L->Y1 >= h1) {
            h1 = L->Y1;
        }
        if (L->Y2 >= h2) {
            h2 = L->Y2;
        }
    }
    LevelWidth = SatAdd(m, 32);
    LevelHeight = std::max(h1, h2);
}

void CEngine::UpdateCamera(int32_t& CamX, int32_t& CamY) {
    // Sums in 64 bits, the corner saturated into int32.
    const int64_t hw = ViewWidth / 2;
    int64_t cx = WalkerX < hw ? 0 : WalkerX - hw;
    // The right and bottom limits win over the left and top ones.
    if (WalkerX > LevelWidth - hw) {
        cx = static_cast<int64_t>(LevelWidth) - ViewWidth;
    }
    const int64_t hh = ViewHeight / 2;
    int64_t cy = WalkerY <= hh ? 0 : WalkerY - hh;
    const int64_t bottom = static_cast<int64_t>(LevelHeight) + 32; // scroll range ends 32 px below
    if (WalkerY > bottom - hh) {
        cy = bottom - ViewHeight;
    }
    CamX = Saturate(cx);
    CamY = Saturate(cy);
    ViewX = CamX;
    ViewY = CamY;
}
