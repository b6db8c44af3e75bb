// SPDX-License-Identifier: GPL-3.0-or-later
// A bounded search over the game states of the shipped level.
//
// Every state the search holds was reached frame by frame from the game's
// start through the real engine, so a line marked as stood on is truly
// reachable. To stay small (the engine costs tens of microseconds a frame in
// a sanitizer build), the search moves between landed states with a few
// input routes instead of trying every key at every frame:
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
// available (JumpTicks 0) and whether it falls 8 px a frame (only then can
// it slip into a block stack); the first state found for each is kept. A
// platform is ridden once, from the first state found on it. Merging states
// like this can only make the search miss something, never find too much.
//
// A search can also start from a saved state, forbid a line (a route that
// stands on it ends there, so a platform on it never starts) and stop at the
// first frame that stands on a goal line.
#include "level_search.h"

#include "game_setup.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace level {

namespace {

constexpr int32_t Lift = pellory::Lift.LineIndex;         // waits for the walker, then swings
constexpr int32_t Elevator = pellory::Elevator.LineIndex; // up and down from the start

constexpr int RouteFrames = 400;  // a walk, jump or fall that lasts longer is cut off
constexpr int ElevatorRide = 260; // more than one whole swing (2 x 122 frames)
constexpr int LiftRide = 460;     // up to the top (382 frames) and down a while
constexpr int LiftJumpEvery = 16; // frames between jumps off a platform
constexpr int ElevatorJumpEvery = 24;
constexpr int BoardWait = 260; // frames waited beside the shaft

class Searcher {
public:
    Searcher(const std::string& MapPath, const SearchOptions& Options)
        : g_(MapPath), maxFrames_(Options.MaxFrames), forbidden_(Options.Forbidden),
          goal_(Options.Goal) {
        CEngine& e = g_.Engine;
        result_.Stood.assign(static_cast<std::size_t>(e.LineCount), false);
        result_.Landed.assign(static_cast<std::size_t>(e.LineCount), std::nullopt);
        bottom_ = int64_t{e.LevelHeight} + 200;
        right_ = e.LevelWidth;
        const CLine& l = *e.GetLine(Elevator);
        shaftLeft_ = std::min(l.X1, l.X2);
        shaftRight_ = std::max(l.X1, l.X2);
        shaftTop_ = l.Y1;
    }

    SearchResult Run(const Snapshot* From) {
        if (From != nullptr) {
            Restore(g_, *From);
            if (Reached(g_.Engine.StandLine)) {
                result_.GoalReached = true;
                return result_;
            }
            Push();
        } else if (Settle(NoKey)) {
            // From the start the walker falls until it lands.
            Push();
        }
        while (!open_.empty() && !OutOfFrames() && !result_.GoalReached) {
            const Snapshot s = open_.back();
            open_.pop_back();
            ++result_.Nodes;
            Expand(s);
        }
        result_.Truncated = OutOfFrames();
        return result_;
    }

private:
    bool OutOfFrames() const { return result_.Frames >= maxFrames_; }

    bool Reached(int32_t Line) const {
        return goal_ != nullptr && Line >= 0 && static_cast<std::size_t>(Line) < goal_->size() &&
               (*goal_)[static_cast<std::size_t>(Line)];
    }

    // One frame; false once the walker has left the level (recorded), stands
    // on the forbidden line, or has reached the goal (the search is over).
    bool Step(unsigned Keys) {
        if (result_.GoalReached) {
            return false;
        }
        CEngine& e = g_.Engine;
        const int32_t fromX = e.WalkerX;
        const int32_t fromY = e.WalkerY;
        g_.Frame(Keys);
        ++result_.Frames;
        if (e.StandLine >= 0 && e.StandLine < e.LineCount) {
            result_.Stood[static_cast<std::size_t>(e.StandLine)] = true;
            if (Reached(e.StandLine)) {
                result_.GoalReached = true;
                return false;
            }
            if (e.StandLine == forbidden_) {
                return false;
            }
        }
        if (e.WalkerY > bottom_ || e.WalkerX < 0 || e.WalkerX > right_) {
            if (result_.Escapes++ == 0) {
                result_.FirstEscape = "walker left the level at (" + std::to_string(e.WalkerX) +
                                      ", " + std::to_string(e.WalkerY) + ") coming from (" +
                                      std::to_string(fromX) + ", " + std::to_string(fromY) + ")";
            }
            return false;
        }
        return true;
    }

    // Holds Keys until the walker stands on something; false if it never does.
    bool Settle(unsigned Keys) {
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
        const bool platform = e.StandLine == Lift || e.StandLine == Elevator;
        // A full jump needs JumpTicks 0; a fall's speed is VerticalStep (4, 6
        // or 8), which decides whether a walker slips into a block stack.
        const uint64_t key =
            platform ? static_cast<uint64_t>(e.StandLine) << 2
                     : (static_cast<uint64_t>(static_cast<uint32_t>(e.StandLine)) << 2) |
                           (static_cast<uint64_t>(e.JumpTicks == 0) << 1) |
                           static_cast<uint64_t>(e.VerticalStep == 8);
        if (seen_.insert(key).second) {
            open_.push_back(Save(g_));
            std::optional<Snapshot>& first = result_.Landed[static_cast<std::size_t>(e.StandLine)];
            if (!first) {
                first = open_.back();
                result_.LandedOrder.push_back(e.StandLine);
            }
        }
    }

    // Walks until the walker stands on another line. Off an edge it keeps
    // walking through the fall; with AllEdges it also tries dropping
    // straight and turning back.
    void Walk(const Snapshot& From, unsigned Dir, bool AllEdges = true) {
        Restore(g_, From);
        CEngine& e = g_.Engine;
        const int32_t line = e.StandLine;
        for (int i = 0; i < RouteFrames; ++i) {
            const int32_t x = e.WalkerX;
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
                continue;
            }
            // Off an edge: keep walking through the fall, drop straight, or
            // turn back.
            const Snapshot edge = Save(g_);
            const unsigned edgeKeys[] = {Dir, NoKey, Dir ^ (LeftKey | RightKey)};
            for (int k = 0; k < (AllEdges ? 3 : 1); ++k) {
                const unsigned then = edgeKeys[k];
                Restore(g_, edge);
                if (Settle(then)) {
                    Push();
                }
            }
            return;
        }
    }

    void Jump(const Snapshot& From, unsigned Dir) {
        Restore(g_, From);
        // The first frame lifts the foot and the same line catches it again;
        // the second leaves the ground.
        for (int i = 0; i < 2; ++i) {
            if (!Step(Dir | UpKey)) {
                return;
            }
        }
        if (Settle(Dir)) {
            Push();
        }
    }

    void TryAll(const Snapshot& From, bool Walks, bool ShortJumps, bool AllEdges = true) {
        if (Walks) {
            Walk(From, LeftKey, AllEdges);
            Walk(From, RightKey, AllEdges);
        }
        Jump(From, NoKey);
        // With JumpTicks above 0 a jump is short; on the ground the straight
        // one above ends it and leaves a full jump for the landed state.
        if (From.JumpTicks == 0 || ShortJumps) {
            Jump(From, LeftKey);
            Jump(From, RightKey);
        }
    }

    // Rides the platform under the walker, trying to get off every few frames.
    void Ride(const Snapshot& From) {
        Restore(g_, From);
        CEngine& e = g_.Engine;
        const int32_t line = e.StandLine;
        const bool lift = line == Lift;
        for (int t = 0; t < (lift ? LiftRide : ElevatorRide) && !OutOfFrames(); ++t) {
            const Snapshot here = Save(g_);
            if (lift) {
                // Walking on the lift goes along with it; only walking off
                // its ends and jumping off are tried. (While it rises a jump
                // cannot leave it: the line comes up 3 px a frame into the
                // foot's 8 and catches it again.)
                if (t % LiftJumpEvery == 0) {
                    TryAll(here, true, true, false);
                }
            } else {
                // The elevator is walked off where it comes level with the
                // floors, at the ends of its swing, and jumped off anywhere.
                const int32_t y = e.GetLine(Elevator)->Y1;
                if ((y <= shaftTop_ + 6 || y >= shaftTop_ + 354) && t % 2 == 0) {
                    Walk(here, LeftKey);
                    Walk(here, RightKey);
                }
                if (t % ElevatorJumpEvery == 0) {
                    TryAll(here, false, true);
                }
            }
            Restore(g_, here);
            if (!Step(NoKey)) {
                return;
            }
            if (!e.OnGround || e.StandLine != line) {
                if (Settle(NoKey)) {
                    Push();
                }
                return;
            }
        }
    }

    // Beside the elevator's shaft: wait for the platform to come level, then
    // walk onto it.
    void Board(const Snapshot& From) {
        Restore(g_, From);
        CEngine& e = g_.Engine;
        for (int t = 0; t < BoardWait; ++t) {
            const CLine& p = *e.GetLine(Elevator);
            if (e.OnGround && p.Y1 >= e.WalkerY - 6 && p.Y1 <= e.WalkerY + 6) {
                const Snapshot here = Save(g_);
                const unsigned dir = e.WalkerX < shaftLeft_ ? RightKey : LeftKey;
                for (int i = 0; i < 40 && e.OnGround; ++i) {
                    if (!Step(dir)) {
                        break;
                    }
                    if (e.StandLine == Elevator) {
                        Push();
                        boarded_ = true;
                        return;
                    }
                }
                Restore(g_, here);
            }
            if (!Step(NoKey)) {
                return;
            }
        }
    }

    bool BesideShaft(const Snapshot& S) const {
        const int32_t dx = S.WalkerX < shaftLeft_
                               ? shaftLeft_ - S.WalkerX
                               : (S.WalkerX > shaftRight_ ? S.WalkerX - shaftRight_ : 0);
        return dx > 0 && dx <= 64;
    }

    void Expand(const Snapshot& S) {
        if (S.StandLine == Lift || S.StandLine == Elevator) {
            Ride(S);
            return;
        }
        TryAll(S, true, false);
        if (!boarded_ && BesideShaft(S)) {
            Board(S);
        }
    }

    Game g_;
    int64_t maxFrames_;
    int32_t forbidden_;
    const std::vector<bool>* goal_;
    SearchResult result_;
    std::unordered_set<uint64_t> seen_;
    std::vector<Snapshot> open_;
    int64_t bottom_ = 0;
    int32_t right_ = 0;
    int32_t shaftLeft_ = 0;
    int32_t shaftRight_ = 0;
    int32_t shaftTop_ = 0;
    bool boarded_ = false;
};

} // namespace

Game::Game(const std::string& MapPath) {
    CEngine& e = Engine;
    pellory::PlaceWalkerAtStart(e);
    e.LoadFromFile(MapPath);
    pellory::ConfigureEngine(e);
}

void Game::Frame(unsigned Keys) {
    CEngine& e = Engine;
    // The flags the end of the previous frame set from the held keys.
    e.RightKey = (Keys & RightKey) != 0;
    e.LeftKey = (Keys & LeftKey) != 0;
    e.JumpKey = (Keys & UpKey) != 0;
    e.MoveMovers();
    e.ProbeOffset = 12;
    e.Step();
    e.ResetInput();
    e.UpdateCamera(CameraX, CameraY);
}

Snapshot Save(const Game& G) {
    const CEngine& e = G.Engine;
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
    s.CameraX = G.CameraX;
    s.CameraY = G.CameraY;
    for (int m = 0; m < 2; ++m) {
        const CLine& l = *e.Lines[static_cast<std::size_t>(m == 0 ? Lift : Elevator)];
        s.Platforms[m] = {l.X1, l.Y1, l.X2, l.Y2, l.TileX, l.TileY, *e.Movers[m]};
    }
    return s;
}

void Restore(Game& G, const Snapshot& s) {
    CEngine& e = G.Engine;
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
    G.CameraX = s.CameraX;
    G.CameraY = s.CameraY;
    for (int m = 0; m < 2; ++m) {
        CLine& l = *e.Lines[static_cast<std::size_t>(m == 0 ? Lift : Elevator)];
        const Snapshot::Moving& p = s.Platforms[m];
        // Written directly, as the movers shift them: the wall flag stays.
        l.X1 = p.X1;
        l.Y1 = p.Y1;
        l.X2 = p.X2;
        l.Y2 = p.Y2;
        l.TileX = p.TileX;
        l.TileY = p.TileY;
        *e.Movers[m] = p.Mover;
    }
}

SearchResult SearchReachable(const std::string& MapPath, int64_t MaxFrames) {
    SearchOptions o;
    o.MaxFrames = MaxFrames;
    return Search(MapPath, o);
}

SearchResult Search(const std::string& MapPath, const SearchOptions& Options,
                    const Snapshot* From) {
    return Searcher(MapPath, Options).Run(From);
}

} // namespace level
