// SPDX-License-Identifier: GPL-3.0-or-later
// Why a floor was not reached. The search is sound, not complete: a floor it
// never stood on may still be reachable by a play it did not try. So this
// does not prove anything; it shows the maker what was tried nearest the
// floor, with the engine's own motion: from each of the few reached floors
// nearest it, jumps straight up and toward it from spots along that floor,
// each followed frame by frame until it lands or leaves the level. The jump
// whose foot comes nearest the floor (sideways distance to its span plus
// height below it, over the jump's frames) is the one shown.
#include "why_not.h"

#include "game_setup.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace reach {

using pellory::FrameKeys;
using pellory::JumpKey;
using pellory::LeftKey;
using pellory::NoKeys;
using pellory::RightKey;

namespace {

constexpr int NearestFloors = 4;    // reached floors jumped from
constexpr int SpotsPerFloor = 24;   // take-off spots along each
constexpr int64_t SpotMargin = 240; // spots this far beyond the floor's ends (a jump carries ~160)
constexpr int JumpFrames = 400;     // as the search's routes
constexpr int64_t AdviceLimit = 64; // px: a larger change is a redesign, not advice

int64_t Min(int32_t A, int32_t B) {
    return std::min<int64_t>(A, B);
}
int64_t Max(int32_t A, int32_t B) {
    return std::max<int64_t>(A, B);
}

// The floor's y at x, clamped to its span (in doubles: any two int32 ends).
double YAt(const CLine& L, double X) {
    if (L.X1 == L.X2) {
        return std::min<double>(L.Y1, L.Y2);
    }
    const double t = std::clamp((X - L.X1) / (double(L.X2) - L.X1), 0.0, 1.0);
    return L.Y1 + t * (double(L.Y2) - L.Y1);
}

// Distance between two segments, roughly: the least of the ends' distances
// to the other segment, measured to its nearest point by x.
double Distance(const CLine& A, const CLine& B) {
    auto toLine = [](const CLine& L, double X, double Y) {
        const double cx = std::clamp(X, double(Min(L.X1, L.X2)), double(Max(L.X1, L.X2)));
        return std::hypot(X - cx, Y - YAt(L, cx));
    };
    return std::min({toLine(B, A.X1, A.Y1), toLine(B, A.X2, A.Y2), toLine(A, B.X1, B.Y1),
                     toLine(A, B.X2, B.Y2)});
}

struct Gap {
    int64_t X = 0;
    int64_t Y = 0;
    int64_t Sum() const { return X + Y; }
};

// How far the foot at P is from standing on the floor: sideways to its span
// and below it.
Gap GapTo(const CLine& T, Point P) {
    const int64_t lo = Min(T.X1, T.X2);
    const int64_t hi = Max(T.X1, T.X2);
    Gap g;
    g.X = P.X < lo ? lo - P.X : (P.X > hi ? P.X - hi : 0);
    const double y = YAt(T, std::clamp<double>(P.X, double(lo), double(hi)));
    g.Y = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(P.Y - y)));
    return g;
}

struct Jump {
    int32_t From = -1;
    Point Spot; // where the walker was put to stand (StandAt)
    Point TakeOff;
    FrameKeys Keys;
    std::vector<Point> Arc;
    Gap Best{INT64_MAX / 4, INT64_MAX / 4};
    Point Closest;
    std::size_t ClosestAt = 0;
    WhyNot::Cause Why = WhyNot::ShortOfHeight;
    int32_t Blocker = -1;
};

// Puts the walker on the floor just below (X, Y), as JumpsFrom does: false
// when no floor catches it within a few frames.
bool StandAt(Game& G, const Snapshot& Start, Point At) {
    Restore(G, Start);
    CEngine& e = G.Engine;
    e.WalkerX = At.X;
    e.WalkerY = static_cast<int32_t>(std::max<int64_t>(int64_t{At.Y} - 4, INT32_MIN));
    e.OnGround = false;
    e.Jumping = false;
    e.JumpTicks = 0;
    e.CarrierLine = -1;
    for (int i = 0; i < 8 && !e.OnGround; ++i) {
        G.Frame(NoKeys);
    }
    return e.OnGround;
}

// Whether the wall met at frame WallAt (0: none) stopped the jump on its way
// to its nearest point: the step toward it fails the frame after the walker
// arrives there.
bool WallFirst(std::size_t WallAt, std::size_t ClosestAt) {
    return WallAt != 0 && WallAt <= ClosestAt + 1;
}

// One jump from where the walker stands, measured against the floor T.
Jump Try(Game& G, const CLine& T, int32_t TLine, int32_t From, FrameKeys Dir) {
    CEngine& e = G.Engine;
    const int64_t bottom = int64_t{e.LevelHeight} + 200;
    Jump j;
    j.From = From;
    j.Keys = Dir | JumpKey;
    j.TakeOff = {e.WalkerX, e.WalkerY};
    j.Arc.push_back(j.TakeOff);
    std::size_t wallAt = 0; // the frame a wall first stopped the step, 0 none
    bool left = false;      // left the level
    for (int i = 0; i < JumpFrames; ++i) {
        const int32_t x = e.WalkerX;
        const bool rising = e.Jumping;
        G.Frame(i < 2 ? (Dir | JumpKey) : Dir);
        const Point p{e.WalkerX, e.WalkerY};
        j.Arc.push_back(p);
        const Gap g = GapTo(T, p);
        if (g.Sum() < j.Best.Sum()) {
            j.Best = g;
            j.Closest = p;
            j.ClosestAt = j.Arc.size() - 1;
        }
        if (p.Y > bottom || p.X < 0 || p.X > e.LevelWidth) {
            left = true;
            break;
        }
        // Held toward the floor but not moved: a wall. (While the jump
        // cannot steer the engine probes no wall.)
        if (Dir.Any() && e.WalkerX == x && wallAt == 0) {
            const int32_t wall = Dir.Right() ? e.RightWallLine : e.LeftWallLine;
            if (wall >= 0) {
                wallAt = j.Arc.size() - 1;
                j.Blocker = wall;
            }
        }
        if (i >= 2 && e.OnGround) {
            G.Frame(NoKeys); // caught a little above, put on the line the next frame
            j.Arc.push_back({e.WalkerX, e.WalkerY});
            if (e.StandLine == TLine) {
                j.Why = WhyNot::JumpLands;
                j.Best = {};
                j.Closest = j.Arc.back();
                j.Blocker = -1;
                return j;
            }
            if (rising && !WallFirst(wallAt, j.ClosestAt)) {
                // A floor above caught the rising walker: a ceiling to this jump.
                j.Why = WhyNot::CaughtByFloor;
                j.Blocker = e.StandLine;
                return j;
            }
            break;
        }
    }
    if (WallFirst(wallAt, j.ClosestAt)) {
        j.Why = WhyNot::StoppedByWall;
        return j;
    }
    j.Blocker = -1;
    if (left && j.ClosestAt + 2 >= j.Arc.size()) {
        j.Why = WhyNot::LeavesLevel; // still coming nearer when it left
        return j;
    }
    // Otherwise the shortfall is the cause.
    j.Why = j.Best.X == 0 ? WhyNot::ShortOfHeight
                          : (j.Best.Y == 0 ? WhyNot::ShortOfReach : WhyNot::ShortOfBoth);
    return j;
}

std::string Where(Point P) {
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

std::string Direction(FrameKeys Keys) {
    if (Keys.Right()) {
        return "a jump to the right";
    }
    if (Keys.Left()) {
        return "a jump to the left";
    }
    return "a jump straight up";
}

// "12 px short of this floor", "20 px below this floor", or both.
std::string Gaps(const WhyNot& W) {
    const std::string x = std::to_string(W.ShortX) + " px";
    const std::string y = std::to_string(W.ShortY) + " px";
    if (W.ShortY == 0) {
        return x + " short of this floor";
    }
    if (W.ShortX == 0) {
        return y + " below this floor";
    }
    return x + " sideways and " + y + " below this floor";
}

std::string Describe(const WhyNot& W) {
    std::string s = "not reached by the search";
    switch (W.Why) {
    case WhyNot::Reached:
        return "reached by the search";
    case WhyNot::NotAFloor:
        return "not a floor";
    case WhyNot::NothingReached:
        return s + ": it stood on no floor to jump from";
    default:
        break;
    }
    s += "; nearest reached floor: line " + std::to_string(W.From) +
         "; best jump tried: " + Direction(W.Keys) + " from " + Where(W.TakeOff);
    const std::string px = " px";
    switch (W.Why) {
    case WhyNot::ShortOfHeight:
        s += ", tops out " + std::to_string(W.ShortY) + px + " below this floor";
        break;
    case WhyNot::ShortOfReach:
        s += ", ends " + std::to_string(W.ShortX) + px + " short of this floor";
        break;
    case WhyNot::ShortOfBoth:
        s += ", comes within " + std::to_string(W.ShortX) + px + " sideways and " +
             std::to_string(W.ShortY) + px + " below this floor";
        break;
    case WhyNot::StoppedByWall:
        s += ", is stopped by the wall (line " + std::to_string(W.Blocker) + "), " + Gaps(W);
        break;
    case WhyNot::CaughtByFloor:
        s += ", is caught on its way up by line " + std::to_string(W.Blocker) +
             " (a floor above acts as a ceiling), " + Gaps(W);
        break;
    case WhyNot::LeavesLevel:
        s += std::string(", leaves the level ") +
             (W.Closest.X < 0 ? "past its left end, " : "past its right end, ") + Gaps(W);
        break;
    case WhyNot::JumpLands:
        s += ", lands on it from there: a jump the search did not try";
        break;
    default:
        break;
    }
    s += " (" + std::to_string(W.JumpsTried) + " jumps from " + std::to_string(W.FloorsTried) +
         " floors tried)";
    if (W.Advice) {
        std::string change;
        const WhyNot::Move& m = *W.Advice;
        if (m.DY != 0) {
            change = (m.DY > 0 ? "lower this floor by " : "raise this floor by ") +
                     std::to_string(std::abs(m.DY)) + px;
        }
        if (m.DX != 0) {
            change += (change.empty() ? "move this floor " : " and move it ") +
                      std::to_string(std::abs(m.DX)) + px + (m.DX > 0 ? " right" : " left");
        }
        s += "; " + change + " and the search reaches it";
    }
    return s;
}

// The changes tried for the advice, smallest first: down by the height
// missed, toward the jump's nearest point by the distance missed.
std::vector<WhyNot::Move> Changes(const WhyNot& W, const CLine& T) {
    std::vector<WhyNot::Move> out;
    if (W.Why == WhyNot::StoppedByWall || W.Why == WhyNot::CaughtByFloor ||
        W.Why == WhyNot::JumpLands || W.ShortX > AdviceLimit || W.ShortY > AdviceLimit) {
        return out;
    }
    const int32_t toward = W.Closest.X < Min(T.X1, T.X2) ? -1 : 1;
    for (const int32_t more : {0, 4, 8}) {
        out.push_back(
            {W.ShortX == 0 ? 0 : toward * (W.ShortX + more), W.ShortY == 0 ? 0 : W.ShortY + more});
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> MovedFloor(std::span<const std::uint8_t> MapBytes, int32_t Line,
                                     WhyNot::Move M) {
    std::vector<MapRecord> records = DecodeMapRecords(MapBytes);
    if (Line >= 0 && static_cast<std::size_t>(Line) < records.size()) {
        MapRecord& r = records[static_cast<std::size_t>(Line)];
        const auto shift = [](int32_t& V, int32_t D) {
            V = static_cast<int32_t>(std::clamp<int64_t>(int64_t{V} + D, INT32_MIN, INT32_MAX));
        };
        shift(r.X1, M.DX);
        shift(r.X2, M.DX);
        shift(r.TileX, M.DX);
        shift(r.Y1, M.DY);
        shift(r.Y2, M.DY);
        shift(r.TileY, M.DY);
    }
    return EncodeMapRecords(records);
}

WhyNot Explain(std::span<const std::uint8_t> MapBytes, const Result& R, int32_t Line,
               const Options& Opt) {
    WhyNot w;
    w.Line = Line;
    Game g(MapBytes, Opt.Start);
    CEngine& e = g.Engine;
    if (Line < 0 || Line >= e.LineCount || !IsFloor(*e.GetLine(Line))) {
        w.Why = WhyNot::NotAFloor;
        w.Text = Describe(w);
        return w;
    }
    if (static_cast<std::size_t>(Line) < R.Stood.size() &&
        R.Stood[static_cast<std::size_t>(Line)]) {
        w.Why = WhyNot::Reached;
        w.Text = Describe(w);
        return w;
    }
    e.FreezeLines(); // only the platforms move, as in the search
    const Snapshot start = Save(g);
    const CLine& target = *e.GetLine(Line); // a platform is measured where it is
    const int32_t lift = pellory::Lift.LineIndex < e.LineCount ? pellory::Lift.LineIndex : -1;
    const int32_t elevator =
        pellory::Elevator.LineIndex < e.LineCount ? pellory::Elevator.LineIndex : -1;

    // The reached floors nearest this one (the platforms move: not those).
    std::vector<std::pair<double, int32_t>> near;
    for (int32_t i = 0; i < e.LineCount && static_cast<std::size_t>(i) < R.Stood.size(); ++i) {
        const CLine& l = *e.GetLine(i);
        if (R.Stood[static_cast<std::size_t>(i)] && IsFloor(l) && i != lift && i != elevator) {
            near.emplace_back(Distance(l, target), i);
        }
    }
    std::sort(near.begin(), near.end());
    if (near.size() > NearestFloors) {
        near.resize(NearestFloors);
    }
    if (near.empty()) {
        w.Why = WhyNot::NothingReached;
        w.Text = Describe(w);
        return w;
    }

    Jump best;
    const int64_t tlo = Min(target.X1, target.X2);
    const int64_t thi = Max(target.X1, target.X2);
    for (const auto& [distance, from] : near) {
        if (Opt.Cancel != nullptr && Opt.Cancel->load(std::memory_order_relaxed)) {
            break;
        }
        ++w.FloorsTried;
        const CLine& f = *e.GetLine(from);
        // Spots along the stretch of the floor the search stood on, within a
        // jump of the target where it comes that near, else its nearest end.
        Result::Span span = static_cast<std::size_t>(from) < R.StoodX.size()
                                ? R.StoodX[static_cast<std::size_t>(from)]
                                : Result::Span{};
        if (span.Lo > span.Hi) {
            span = {static_cast<int32_t>(Min(f.X1, f.X2)), static_cast<int32_t>(Max(f.X1, f.X2))};
        }
        int64_t a = std::max<int64_t>(span.Lo, tlo - SpotMargin);
        int64_t b = std::min<int64_t>(span.Hi, thi + SpotMargin);
        if (a > b) {
            a = b = span.Hi < tlo ? span.Hi : span.Lo;
        }
        for (int k = 0; k < SpotsPerFloor; ++k) {
            const int64_t x = a + (b - a) * k / (SpotsPerFloor - 1);
            const Point at{static_cast<int32_t>(x),
                           static_cast<int32_t>(std::lround(YAt(f, static_cast<double>(x))))};
            // Straight up and toward the floor; under it, both ways.
            std::vector<FrameKeys> dirs{NoKeys};
            if (x < tlo || x > thi) {
                dirs.push_back(x < tlo ? RightKey : LeftKey);
            } else {
                dirs.insert(dirs.end(), {RightKey, LeftKey});
            }
            for (const FrameKeys dir : dirs) {
                if (!StandAt(g, start, at) || e.StandLine != from) {
                    break;
                }
                Jump j = Try(g, target, Line, from, dir);
                j.Spot = at;
                ++w.JumpsTried;
                if (j.Best.Sum() < best.Best.Sum() ||
                    (j.Best.Sum() == best.Best.Sum() && j.Arc.size() < best.Arc.size())) {
                    best = std::move(j);
                }
            }
        }
    }
    if (best.From < 0) {
        w.Why = WhyNot::NothingReached;
        w.Text = Describe(w);
        return w;
    }
    w.Why = best.Why;
    w.From = best.From;
    w.TakeOff = best.TakeOff;
    w.Keys = best.Keys;
    w.Arc = std::move(best.Arc);
    w.Closest = best.Closest;
    w.ShortX = static_cast<int32_t>(std::min<int64_t>(best.Best.X, INT32_MAX));
    w.ShortY = static_cast<int32_t>(std::min<int64_t>(best.Best.Y, INT32_MAX));
    w.Blocker = best.Blocker;
    const Point spot = best.Spot;

    // The advice: the smallest of a few moves of the floor with which the
    // best jump lands on it, offered only when a new search of the changed
    // level, from the same start, stands on it too. One such search at most:
    // the jump's replay picks the move, so a floor it cannot help costs no
    // search at all.
    std::vector<bool> goal(static_cast<std::size_t>(e.LineCount), false);
    goal[static_cast<std::size_t>(Line)] = true;
    const FrameKeys dir(w.Keys.Left(), w.Keys.Right(), false);
    for (const WhyNot::Move& m : Changes(w, target)) {
        if (Opt.Cancel != nullptr && Opt.Cancel->load(std::memory_order_relaxed)) {
            break;
        }
        const std::vector<std::uint8_t> moved = MovedFloor(MapBytes, Line, m);
        Game gm(moved, Opt.Start);
        gm.Engine.FreezeLines();
        const Snapshot movedStart = Save(gm);
        if (!StandAt(gm, movedStart, spot) || gm.Engine.StandLine != w.From ||
            Try(gm, *gm.Engine.GetLine(Line), Line, w.From, dir).Why != WhyNot::JumpLands) {
            continue;
        }
        Options o;
        o.Start = Opt.Start;
        o.MaxFrames = Opt.MaxFrames;
        o.Cancel = Opt.Cancel;
        o.Goal = &goal;
        if (Search(moved, o).GoalReached) {
            w.Advice = m;
        }
        break;
    }
    w.Text = Describe(w);
    return w;
}

} // namespace reach
