// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded search over the game states a level lets the walker reach.
//
// Every state the search holds was reached frame by frame from the start
// through the real engine, so a line marked as stood on is truly reachable,
// and the keys that got there are kept as its route. To stay small (the
// engine costs tens of microseconds a frame in a sanitizer build), the
// search moves between landed states with a few input routes instead of
// trying every key at every frame:
//
// - walk left or right until the walker stands on another line; off an
//   edge, keep walking while falling, let go and drop straight, or turn back
//   (which slips into a block stack at its top corner);
// - jump straight up, left or right (up held for the two frames a jump
//   takes to leave the ground, the direction until landing);
// - on a platform, ride it and try walking and jumping off every few frames;
// - beside the elevator's shaft, wait until the platform is level and walk
//   on.
//
// A landed state is known by the line stood on, whether a full jump is
// available (JumpTicks 0) and whether it falls a jump's step a frame
// (CEngine::JumpStep; only then can it slip into a block stack); the first
// state found for each is kept. A platform is ridden once, from the first
// state found on it. Merging states like this can only make the search miss
// something, never find too much.
#include "reach.h"

#include "game_setup.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

namespace reach {

using pellory::FrameKeys;
using pellory::JumpKey;
using pellory::LeftKey;
using pellory::NoKeys;
using pellory::RightKey;

namespace {

constexpr int RouteFrames = 400; // a walk, jump or fall that lasts longer is cut off
// More than one whole swing of the elevator, and the lift up to its top and
// down a while.
constexpr int ElevatorRide = pellory::ElevatorSwingTicks + 16;
constexpr int LiftRide = pellory::LiftRiseTicks + 78;
// The elevator is level with the floors beside the shaft within two of its
// steps of where the map puts it and of the bottom of its swing.
constexpr int32_t ElevatorLevelWithin = 2 * pellory::Elevator.MoveY;
constexpr int32_t ElevatorBottom = pellory::SweepOf(pellory::Elevator).Down;
// Frames between jumps off a platform: on the lift, one jump's rise.
constexpr int LiftJumpEvery = CEngine::JumpRiseTicks;
constexpr int ElevatorJumpEvery = 24;
constexpr int BoardWait = pellory::ElevatorSwingTicks + 16; // frames waited beside the shaft
constexpr int WalkJumpEvery = 16;      // frames of a walk between jumps (80 px)
constexpr std::size_t MaxFalls = 200;  // ways out kept (the count goes on)
constexpr int64_t ProgressEvery = 256; // frames between progress reports

// The platform line at Setting's position, or -1 when the map is too short.
int32_t PlatformLine(const CEngine& E, const pellory::MoverSetting& Setting) {
    return Setting.LineIndex < E.LineCount ? Setting.LineIndex : -1;
}

class Searcher {
public:
    Searcher(std::span<const std::uint8_t> Map, const Options& Opt)
        : g_(Map, Opt.Start), opt_(Opt) {
        CEngine& e = g_.Engine;
        // Only the platforms move (Restore writes nothing else), so the
        // engine may look at just the lines near the view: on a full level
        // that is most of the search's time.
        e.FreezeLines();
        const auto lines = static_cast<std::size_t>(e.LineCount);
        result_.Stood.assign(lines, false);
        result_.Landed.assign(lines, std::nullopt);
        result_.StoodLeg.assign(lines, -1);
        result_.StoodX.assign(lines, {});
        bottom_ = int64_t{e.LevelHeight} + 200;
        lift_ = PlatformLine(e, pellory::Lift);
        elevator_ = PlatformLine(e, pellory::Elevator);
        if (elevator_ >= 0) {
            const CLine& l = *e.GetLine(elevator_);
            shaftLeft_ = std::min(l.X1, l.X2);
            shaftRight_ = std::max(l.X1, l.X2);
            shaftTop_ = l.Y1;
        }
        for (int32_t i = 0; i < e.LineCount; ++i) {
            floors_ += IsFloor(*e.GetLine(i)) ? 1 : 0;
        }
        result_.TargetLeg.assign(opt_.Targets.size(), -1);
        result_.TargetFrames.assign(opt_.Targets.size(), -1);
    }

    Result Run(const Snapshot* From) {
        if (From != nullptr) {
            Restore(g_, *From);
            lastLine_ = From->StandLine;
            if (Reached(g_.Engine.StandLine)) {
                result_.GoalReached = true;
                return Finish();
            }
            Push();
        } else if (Settle(NoKeys)) {
            // From the start the walker falls until it lands.
            Push();
        }
        while (!open_.empty() && !OutOfFrames() && !result_.GoalReached) {
            const Node n = std::move(open_.back());
            open_.pop_back();
            ++result_.Nodes;
            leg_ = n.Leg;
            trail_.clear();
            Expand(n.State);
            if (opt_.OnProgress && result_.Frames >= reported_ + ProgressEvery) {
                reported_ = result_.Frames;
                opt_.OnProgress(Report());
            }
        }
        result_.Truncated = !result_.Cancelled && result_.Frames >= opt_.MaxFrames;
        return Finish();
    }

private:
    struct Node {
        Snapshot State;
        int32_t Leg;
    };
    // A point of a route to come back to: the state and how much of the
    // trail since the expanded node led there.
    struct Mark {
        Snapshot State;
        std::size_t Trail;
        int32_t LastLine;
    };

    Progress Report() const { return {result_.Nodes, result_.Frames, floorsStood_, floors_}; }

    Result Finish() {
        if (opt_.OnProgress) {
            opt_.OnProgress(Report());
        }
        return std::move(result_);
    }

    bool Cancelled() {
        if (opt_.Cancel != nullptr && opt_.Cancel->load(std::memory_order_relaxed)) {
            result_.Cancelled = true;
        }
        return result_.Cancelled;
    }

    bool OutOfFrames() { return result_.Frames >= opt_.MaxFrames || Cancelled(); }

    bool Reached(int32_t Line) const {
        return opt_.Goal != nullptr && Line >= 0 &&
               static_cast<std::size_t>(Line) < opt_.Goal->size() &&
               (*opt_.Goal)[static_cast<std::size_t>(Line)];
    }

    bool IsPlatform(int32_t Line) const {
        return Line >= 0 && (Line == lift_ || Line == elevator_);
    }

    Mark Here() const { return {Save(g_), trail_.size(), lastLine_}; }

    void Back(const Mark& M) {
        Restore(g_, M.State);
        trail_.resize(M.Trail);
        lastLine_ = M.LastLine;
    }

    void Back(const Snapshot& S) {
        Restore(g_, S);
        trail_.clear();
        lastLine_ = S.StandLine;
    }

    int32_t AddLeg() {
        result_.Legs.push_back({leg_, trail_});
        legFrames_.push_back(FramesSoFar());
        return static_cast<int32_t>(result_.Legs.size() - 1);
    }

    // Frames from the start to the current one.
    int64_t FramesSoFar() const {
        return (leg_ >= 0 ? legFrames_[static_cast<std::size_t>(leg_)] : 0) +
               static_cast<int64_t>(trail_.size());
    }

    void WatchTargets(int32_t PrevCameraX, int32_t PrevCameraY) {
        for (std::size_t t = 0; t < opt_.Targets.size(); ++t) {
            if (!WalkerTouches(g_.Engine, PrevCameraX, PrevCameraY, g_.CameraX, g_.CameraY,
                               opt_.Targets[t])) {
                continue;
            }
            const int64_t frames = FramesSoFar();
            if (result_.TargetLeg[t] < 0 || frames < result_.TargetFrames[t]) {
                result_.TargetLeg[t] = AddLeg();
                result_.TargetFrames[t] = frames;
            }
        }
    }

    // One frame; false once the walker has left the level (recorded), stands
    // on the forbidden line, has reached the goal (the search is over) or the
    // search is cancelled.
    bool Step(FrameKeys Keys) {
        if (result_.GoalReached || Cancelled()) {
            return false;
        }
        CEngine& e = g_.Engine;
        const Point from{e.WalkerX, e.WalkerY};
        const int32_t prevCameraX = g_.CameraX;
        const int32_t prevCameraY = g_.CameraY;
        g_.Frame(Keys);
        trail_.push_back(Keys);
        ++result_.Frames;
        if (!opt_.Targets.empty()) {
            WatchTargets(prevCameraX, prevCameraY);
        }
        if (e.StandLine >= 0 && e.StandLine < e.LineCount) {
            const auto line = static_cast<std::size_t>(e.StandLine);
            lastLine_ = e.StandLine;
            Result::Span& span = result_.StoodX[line];
            span.Lo = std::min(span.Lo, e.WalkerX);
            span.Hi = std::max(span.Hi, e.WalkerX);
            if (!result_.Stood[line]) {
                result_.Stood[line] = true;
                result_.StoodLeg[line] = AddLeg();
                floorsStood_ += IsFloor(*e.GetLine(e.StandLine)) ? 1 : 0;
            }
            if (Reached(e.StandLine)) {
                result_.GoalReached = true;
                return false;
            }
            if (e.StandLine == opt_.Forbidden) {
                return false;
            }
        }
        if (OutOfLevel(e)) {
            const bool below = e.WalkerY > bottom_;
            ++result_.Escapes;
            const Fall::Side side =
                below ? Fall::Below : (e.WalkerX < 0 ? Fall::Left : Fall::Right);
            const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(lastLine_)) << 2) |
                                 static_cast<uint64_t>(side);
            if (result_.Falls.size() < MaxFalls && fallsSeen_.insert(key).second) {
                result_.Falls.push_back({{e.WalkerX, e.WalkerY}, from, lastLine_, side, AddLeg()});
            }
            return false;
        }
        return true;
    }

    // Holds Keys until the walker stands on something; false if it never does.
    bool Settle(FrameKeys Keys) {
        for (int i = 0; i < RouteFrames; ++i) {
            if (g_.Engine.OnGround) {
                return true;
            }
            if (!Step(Keys)) {
                return false;
            }
        }
        return g_.Engine.OnGround;
    }

    void Push() {
        const CEngine& e = g_.Engine;
        if (e.StandLine < 0 || e.StandLine >= e.LineCount) {
            return;
        }
        // A full jump needs JumpTicks 0; a fall's speed is VerticalStep (4, 6
        // or the jump's step), which decides whether a walker slips into a
        // block stack.
        const uint64_t key =
            IsPlatform(e.StandLine)
                ? static_cast<uint64_t>(e.StandLine) << 2
                : (static_cast<uint64_t>(static_cast<uint32_t>(e.StandLine)) << 2) |
                      (static_cast<uint64_t>(e.JumpTicks == 0) << 1) |
                      static_cast<uint64_t>(e.VerticalStep == CEngine::JumpStep);
        if (seen_.insert(key).second) {
            open_.push_back({Save(g_), AddLeg()});
            std::optional<Snapshot>& first = result_.Landed[static_cast<std::size_t>(e.StandLine)];
            if (!first) {
                first = open_.back().State;
                result_.LandedOrder.push_back(e.StandLine);
            }
        }
    }

    // Walks until the walker stands on another line. Off an edge it keeps
    // walking through the fall; with AllEdges it also tries dropping
    // straight and turning back.
    void Walk(const Mark& From, FrameKeys Dir, bool AllEdges = true) {
        Back(From);
        CEngine& e = g_.Engine;
        const int32_t line = e.StandLine;
        Mark ground = Here();
        for (int i = 0; i < RouteFrames; ++i) {
            const int32_t x = e.WalkerX;
            if (AllEdges && i > 0 && i % WalkJumpEvery == 0 && e.OnGround) {
                // Along a long floor: a running jump and one straight up.
                Jump(ground, Dir);
                Jump(ground, NoKeys);
                Back(ground);
            }
            if (!Step(Dir)) {
                return;
            }
            if (e.OnGround) {
                if (e.StandLine != line) {
                    Push();
                    return;
                }
                if (e.WalkerX == x && e.CarrierLine < 0) {
                    return; // a wall
                }
                ground = Here();
                continue;
            }
            // Off an edge: keep walking through the fall, drop straight, turn
            // back, or jump from the last step on the floor. (The jump comes
            // last: going back to a mark keeps the keys of the route up to it
            // only while nothing earlier has been replaced.)
            const Mark edge = Here();
            const FrameKeys edgeKeys[] = {Dir, NoKeys, Dir.Turned()};
            for (int k = 0; k < (AllEdges ? 3 : 1); ++k) {
                Back(edge);
                if (Settle(edgeKeys[k])) {
                    Push();
                }
            }
            if (AllEdges) {
                Jump(ground, Dir);
            }
            return;
        }
    }

    void Jump(const Mark& From, FrameKeys Dir) {
        Back(From);
        // The first frame lifts the foot and the same line catches it again;
        // the second leaves the ground.
        for (int i = 0; i < 2; ++i) {
            if (!Step(Dir | JumpKey)) {
                return;
            }
        }
        if (Settle(Dir)) {
            Push();
        }
    }

    void TryAll(const Mark& From, bool Walks, bool ShortJumps, bool AllEdges = true) {
        if (Walks) {
            Walk(From, LeftKey, AllEdges);
            Walk(From, RightKey, AllEdges);
        }
        Jump(From, NoKeys);
        // With JumpTicks above 0 a jump is short; on the ground the straight
        // one above ends it and leaves a full jump for the landed state.
        if (From.State.JumpTicks == 0 || ShortJumps) {
            Jump(From, LeftKey);
            Jump(From, RightKey);
        }
    }

    // Rides the platform under the walker, trying to get off every few frames.
    void Ride() {
        CEngine& e = g_.Engine;
        const int32_t line = e.StandLine;
        const bool lift = line == lift_;
        for (int t = 0; t < (lift ? LiftRide : ElevatorRide) && !OutOfFrames(); ++t) {
            const Mark here = Here();
            if (lift) {
                // Walking on the lift goes along with it; only walking off
                // its ends and jumping off are tried. (While it rises a jump
                // cannot leave it: the line comes up 3 px a frame into the
                // foot's CEngine::JumpStep and catches it again.)
                if (t % LiftJumpEvery == 0) {
                    TryAll(here, true, true, false);
                }
            } else {
                // The elevator is walked off where it comes level with the
                // floors, at the ends of its swing, and jumped off anywhere.
                const int64_t y = e.GetLine(elevator_)->Y1;
                if ((y <= shaftTop_ + ElevatorLevelWithin ||
                     y >= shaftTop_ + ElevatorBottom - ElevatorLevelWithin) &&
                    t % 2 == 0) {
                    Walk(here, LeftKey);
                    Walk(here, RightKey);
                }
                if (t % ElevatorJumpEvery == 0) {
                    TryAll(here, false, true);
                }
            }
            Back(here);
            if (!Step(NoKeys)) {
                return;
            }
            if (!e.OnGround || e.StandLine != line) {
                if (Settle(NoKeys)) {
                    Push();
                }
                return;
            }
        }
    }

    // Beside the elevator's shaft: wait for the platform to come level, then
    // walk onto it.
    void Board() {
        CEngine& e = g_.Engine;
        for (int t = 0; t < BoardWait; ++t) {
            const CLine& p = *e.GetLine(elevator_);
            const int64_t y = e.WalkerY;
            if (e.OnGround && p.Y1 >= y - 6 && p.Y1 <= y + 6) {
                const Mark here = Here();
                const FrameKeys dir = e.WalkerX < shaftLeft_ ? RightKey : LeftKey;
                for (int i = 0; i < 40 && e.OnGround; ++i) {
                    if (!Step(dir)) {
                        break;
                    }
                    if (e.StandLine == elevator_) {
                        Push();
                        boarded_ = true;
                        return;
                    }
                }
                Back(here);
            }
            if (!Step(NoKeys)) {
                return;
            }
        }
    }

    bool BesideShaft(const Snapshot& S) const {
        if (elevator_ < 0) {
            return false;
        }
        // In 64 bits: the shaft and the walker may lie at opposite ends of the
        // plane.
        const int64_t x = S.WalkerX;
        const int64_t dx =
            x < shaftLeft_ ? shaftLeft_ - x : (x > shaftRight_ ? x - shaftRight_ : 0);
        return dx > 0 && dx <= 64;
    }

    void Expand(const Snapshot& S) {
        Back(S);
        const Mark start = Here();
        if (IsPlatform(S.StandLine)) {
            Ride();
            return;
        }
        TryAll(start, true, false);
        if (!boarded_ && BesideShaft(S)) {
            Back(start);
            Board();
        }
    }

    Game g_;
    const Options& opt_;
    Result result_;
    std::unordered_set<uint64_t> seen_;
    std::unordered_set<uint64_t> fallsSeen_;
    std::vector<Node> open_;
    std::vector<FrameKeys> trail_;   // keys since the expanded node
    std::vector<int64_t> legFrames_; // by leg: frames from the start to its end
    int32_t leg_ = -1;               // the leg that ends at the expanded node
    int32_t lastLine_ = -1;
    int64_t bottom_ = 0;
    int32_t lift_ = -1;
    int32_t elevator_ = -1;
    int64_t shaftLeft_ = 0; // 64 bits: compared with values a few pixels beyond
    int64_t shaftRight_ = 0;
    int64_t shaftTop_ = 0;
    int32_t floors_ = 0;
    int64_t reported_ = 0;
    int32_t floorsStood_ = 0;
    bool boarded_ = false;
};

std::vector<FrameKeys> Keys(const Result& R, int32_t Leg) {
    std::vector<const Result::Leg*> chain;
    std::size_t n = 0;
    for (int32_t l = Leg; l >= 0; l = R.Legs[static_cast<std::size_t>(l)].Parent) {
        chain.push_back(&R.Legs[static_cast<std::size_t>(l)]);
        n += chain.back()->Keys.size();
    }
    std::vector<FrameKeys> keys;
    keys.reserve(n);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        keys.insert(keys.end(), (*it)->Keys.begin(), (*it)->Keys.end());
    }
    return keys;
}

} // namespace

Game::Game(std::span<const std::uint8_t> MapBytes, std::optional<Point> Start) {
    CEngine& e = Engine;
    pellory::PlaceWalkerAtStart(e);
    e.LoadFromBytes(MapBytes);
    pellory::ConfigureEngine(e);
    if (Start) {
        e.WalkerX = Start->X;
        e.WalkerY = Start->Y;
        CameraAt(e, CameraX, CameraY);
    }
}

Game::Game(const std::string& MapPath, std::optional<Point> Start) {
    CEngine& e = Engine;
    pellory::PlaceWalkerAtStart(e);
    e.LoadFromFile(MapPath);
    pellory::ConfigureEngine(e);
    if (Start) {
        e.WalkerX = Start->X;
        e.WalkerY = Start->Y;
        CameraAt(e, CameraX, CameraY);
    }
}

void Game::Frame(FrameKeys Keys) {
    // The flags the end of the previous frame set from the held keys.
    pellory::StepFrame(Engine, Keys, CameraX, CameraY);
}

Snapshot Save(const Game& G) {
    return Save(G.Engine, G.CameraX, G.CameraY);
}

void Restore(Game& G, const Snapshot& S) {
    Restore(G.Engine, S, G.CameraX, G.CameraY);
}

Snapshot Save(const CEngine& e, int32_t CameraX, int32_t CameraY) {
    Snapshot s{};
    s.WalkerX = e.WalkerX;
    s.WalkerY = e.WalkerY;
    s.StandLine = e.StandLine;
    s.CarrierLine = e.CarrierLine;
    s.CarrierMover = e.CarrierMover;
    s.WallHitX = e.WallHitX;
    s.WallHitY = e.WallHitY;
    s.LeftFree = e.LeftFree;
    s.RightFree = e.RightFree;
    s.ProbeOffset = e.ProbeOffset;
    s.ViewX = e.ViewX;
    s.ViewY = e.ViewY;
    s.Direction = e.Direction;
    s.RightWallDistance = e.RightWallDistance;
    s.LeftWallDistance = e.LeftWallDistance;
    s.GroundX = e.GroundX;
    s.GroundY = e.GroundY;
    s.GroundDistance = e.GroundDistance;
    s.OnGround = e.OnGround;
    s.JumpKey = e.JumpKey;
    s.LeftKey = e.LeftKey;
    s.RightKey = e.RightKey;
    s.WalkSpeed = e.WalkSpeed;
    s.VerticalStep = e.VerticalStep;
    s.Jumping = e.Jumping;
    s.JumpTicks = e.JumpTicks;
    s.LeftWallLine = e.LeftWallLine;
    s.RightWallLine = e.RightWallLine;
    s.CameraX = CameraX;
    s.CameraY = CameraY;
    for (int32_t m = 0; m < std::min(e.MoverCount, 2); ++m) {
        const CMovingObjects& mover = *e.Movers[static_cast<std::size_t>(m)];
        const CLine& l = *e.Lines[static_cast<std::size_t>(mover.LineIndex)];
        s.Platforms[m] = {l.X1, l.Y1, l.X2, l.Y2, l.TileX, l.TileY, mover};
    }
    return s;
}

void Restore(CEngine& e, const Snapshot& s, int32_t& CameraX, int32_t& CameraY) {
    e.WalkerX = s.WalkerX;
    e.WalkerY = s.WalkerY;
    e.StandLine = s.StandLine;
    e.CarrierLine = s.CarrierLine;
    e.CarrierMover = s.CarrierMover;
    e.WallHitX = s.WallHitX;
    e.WallHitY = s.WallHitY;
    e.LeftFree = s.LeftFree;
    e.RightFree = s.RightFree;
    e.ProbeOffset = s.ProbeOffset;
    e.ViewX = s.ViewX;
    e.ViewY = s.ViewY;
    e.Direction = s.Direction;
    e.RightWallDistance = s.RightWallDistance;
    e.LeftWallDistance = s.LeftWallDistance;
    e.GroundX = s.GroundX;
    e.GroundY = s.GroundY;
    e.GroundDistance = s.GroundDistance;
    e.OnGround = s.OnGround;
    e.JumpKey = s.JumpKey;
    e.LeftKey = s.LeftKey;
    e.RightKey = s.RightKey;
    e.WalkSpeed = s.WalkSpeed;
    e.VerticalStep = s.VerticalStep;
    e.Jumping = s.Jumping;
    e.JumpTicks = s.JumpTicks;
    e.LeftWallLine = s.LeftWallLine;
    e.RightWallLine = s.RightWallLine;
    CameraX = s.CameraX;
    CameraY = s.CameraY;
    for (int32_t m = 0; m < std::min(e.MoverCount, 2); ++m) {
        const Snapshot::Moving& p = s.Platforms[m];
        CLine& l = *e.Lines[static_cast<std::size_t>(p.Mover.LineIndex)];
        // Written directly, as the movers shift them: the wall flag stays.
        l.X1 = p.X1;
        l.Y1 = p.Y1;
        l.X2 = p.X2;
        l.Y2 = p.Y2;
        l.TileX = p.TileX;
        l.TileY = p.TileY;
        *e.Movers[static_cast<std::size_t>(m)] = p.Mover;
    }
}

std::string Describe(const Fall& F) {
    static constexpr const char* ways[] = {"below the level", "past its left end",
                                           "past its right end"};
    std::string s = std::string(ways[F.Way]) + " at (" + std::to_string(F.At.X) + ", " +
                    std::to_string(F.At.Y) + ") from (" + std::to_string(F.From.X) + ", " +
                    std::to_string(F.From.Y) + ")";
    if (F.LastLine >= 0) {
        s += ", last on line " + std::to_string(F.LastLine);
    }
    return s;
}

Result Search(std::span<const std::uint8_t> MapBytes, const Options& Opt, const Snapshot* From) {
    return Searcher(MapBytes, Opt).Run(From);
}

Result Search(const std::string& MapPath, const Options& Opt, const Snapshot* From) {
    CLines lines;
    lines.LoadFromFile(MapPath);
    const std::vector<std::uint8_t> bytes = lines.SaveToBytes();
    return Search(bytes, Opt, From);
}

std::vector<FrameKeys> Route(const Result& R, int32_t Line) {
    if (Line < 0 || static_cast<std::size_t>(Line) >= R.StoodLeg.size()) {
        return {};
    }
    return Keys(R, R.StoodLeg[static_cast<std::size_t>(Line)]);
}

std::vector<FrameKeys> FallRoute(const Result& R, const Fall& F) {
    return Keys(R, F.Leg);
}

std::vector<pellory::FrameKeys> TargetRoute(const Result& R, std::size_t Target) {
    if (Target >= R.TargetLeg.size() || R.TargetLeg[Target] < 0) {
        return {};
    }
    return Keys(R, R.TargetLeg[Target]);
}

bool WalkerTouches(const CEngine& E, int32_t PrevCameraX, int32_t PrevCameraY, int32_t CameraX,
                   int32_t CameraY, const Box& T) {
    // In screen pixels, as the sweep sees them, in 64 bits.
    const int64_t left = int64_t{E.WalkerX} - pellory::WalkerFootX - CameraX;
    const int64_t top = int64_t{E.WalkerY} - pellory::WalkerFootY - CameraY;
    const int64_t right = left + pellory::WalkerPictureWidth;
    const int64_t bottom = top + pellory::WalkerPictureHeight;
    const int64_t tl = int64_t{T.Left} - PrevCameraX;
    const int64_t tt = int64_t{T.Top} - PrevCameraY;
    const int64_t tr = int64_t{T.Right} - PrevCameraX;
    const int64_t tb = int64_t{T.Bottom} - PrevCameraY;
    return left < tr && right > tl && top < tb && bottom > tt;
}

void CameraAt(CEngine& E, int32_t& CameraX, int32_t& CameraY) {
    const int32_t viewX = E.ViewX, viewY = E.ViewY;
    E.UpdateCamera(CameraX, CameraY);
    E.ViewX = viewX;
    E.ViewY = viewY;
}

bool OutOfLevel(const CEngine& E) {
    return int64_t{E.WalkerY} > int64_t{E.LevelHeight} + 200 || E.WalkerX < 0 ||
           E.WalkerX > E.LevelWidth;
}

std::vector<int32_t> UnreachedFloors(const CLines& Lines, const Result& R) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        const bool stood =
            static_cast<std::size_t>(i) < R.Stood.size() && R.Stood[static_cast<std::size_t>(i)];
        if (IsFloor(*Lines.GetLine(i)) && !stood) {
            out.push_back(i);
        }
    }
    return out;
}

std::vector<Landing> JumpsFrom(std::span<const std::uint8_t> MapBytes, Point At) {
    constexpr int LandFrames = 8; // the walker falls 4 to 8 px a frame
    // A little above the floor, short of the plane's top end.
    Game g(MapBytes,
           Point{At.X, static_cast<int32_t>(std::max<int64_t>(At.Y - int64_t{4}, INT32_MIN))});
    CEngine& e = g.Engine;
    e.FreezeLines(); // only the platforms move, as in the search
    e.OnGround = false;
    e.Jumping = false;
    e.JumpTicks = 0;
    e.CarrierLine = -1;
    for (int i = 0; i < LandFrames && !e.OnGround; ++i) {
        g.Frame(NoKeys);
    }
    if (!e.OnGround) {
        return {};
    }
    const Snapshot start = Save(g);
    const int64_t bottom = int64_t{e.LevelHeight} + 200;
    std::vector<Landing> out;
    for (const FrameKeys dir : {NoKeys, LeftKey, RightKey}) {
        Restore(g, start);
        Landing l;
        l.Keys = dir | JumpKey;
        l.Path.push_back({e.WalkerX, e.WalkerY});
        for (int i = 0; i < RouteFrames; ++i) {
            g.Frame(i < 2 ? (dir | JumpKey) : dir);
            l.Path.push_back({e.WalkerX, e.WalkerY});
            if (e.WalkerY > bottom || e.WalkerX < 0 || e.WalkerX > e.LevelWidth) {
                break;
            }
            if (i >= 2 && e.OnGround) {
                // The foot is caught a few pixels above the floor and put on
                // it the next frame.
                g.Frame(NoKeys);
                l.Landed = e.OnGround;
                l.Line = e.StandLine;
                l.At = {e.WalkerX, e.WalkerY};
                l.Path.push_back(l.At);
                break;
            }
        }
        if (!l.Landed) {
            l.At = l.Path.back();
        }
        out.push_back(std::move(l));
    }
    return out;
}

} // namespace reach
