// SPDX-License-Identifier: GPL-3.0-or-later
// Where the walker can go: a search over the states the game's walker can
// reach from a start point, run frame by frame through the real engine with
// the game's own set-up (both platforms moving). The level tests, the map
// tool and the level editor all call it. Pure C++: no SDL, no Qt.
#pragma once

#include "engine.h"
#include "game_frame.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace reach {

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

/// The level engine as the game's window sets it up (pellory::ConfigureEngine):
/// the walker at the game's start or at Start, the map loaded, the level
/// measured, the view and the platforms the map has registered.
struct Game {
    explicit Game(std::span<const std::uint8_t> MapBytes, std::optional<Point> Start = {});
    /// The same on a map file; throws CInOutError when it cannot be read.
    explicit Game(const std::string& MapPath, std::optional<Point> Start = {});
    /// One frame of the game (pellory::StepFrame) with the key flags as the
    /// previous frame left them from Keys.
    void Frame(pellory::FrameKeys Keys);

    CEngine Engine;
    int32_t CameraX = 0;
    int32_t CameraY = 0;
};

/// Everything of a running game that changes from frame to frame: the
/// walker's fields, the camera, the platform lines and their movers. The
/// rest of the line set never changes, so this is a whole game state.
struct Snapshot {
    int32_t WalkerX, WalkerY, StandLine, CarrierLine, CarrierMover, WallHitX, WallHitY;
    bool LeftFree, RightFree;
    int32_t ProbeOffset, ViewX, ViewY;
    uint8_t Direction;
    int32_t RightWallDistance, LeftWallDistance, GroundX, GroundY, GroundDistance;
    bool OnGround, JumpKey, LeftKey, RightKey;
    int32_t WalkSpeed, VerticalStep;
    bool Jumping;
    int32_t JumpTicks, LeftWallLine, RightWallLine;
    int32_t CameraX, CameraY;
    struct Moving {
        int32_t X1, Y1, X2, Y2, TileX, TileY;
        CMovingObjects Mover;
    };
    /// The registered platforms, in the movers' order (MoverCount of them).
    Moving Platforms[2];
};

Snapshot Save(const Game& G);
void Restore(Game& G, const Snapshot& S);
/// The same on the game's own engine and camera: a whole game state to come
/// back to (the journey puts a fallen walker back so).
Snapshot Save(const CEngine& E, int32_t CameraX, int32_t CameraY);
void Restore(CEngine& E, const Snapshot& S, int32_t& CameraX, int32_t& CameraY);

/// Where a route left the level (below its lowest line, or beyond its left
/// or right end).
struct Fall {
    enum Side : uint8_t { Below, Left, Right };
    Point At;         ///< the first position outside
    Point From;       ///< the frame before
    int32_t LastLine; ///< the last line stood on before, -1 none
    Side Way;
    int32_t Leg; ///< for FallRoute
};

/// One line: "below the level at (X, Y) from (X, Y), last on line N".
std::string Describe(const Fall& F);

/// A rectangle of the level, [Left, Right) x [Top, Bottom), in level pixels.
struct Box {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

/// Whether the walker's picture touches Target in the frame that moved the
/// camera from (PrevCameraX, PrevCameraY) to the engine's: the game's
/// sprites are placed with the camera of the frame before and the walker
/// with its own, and the sweep compares their screen rectangles strictly
/// (sharing an edge is no touch), so this is the items' rule exactly.
bool WalkerTouches(const CEngine& E, int32_t PrevCameraX, int32_t PrevCameraY, int32_t CameraX,
                   int32_t CameraY, const Box& Target);

/// The view's corner around the walker where it stands, as the first
/// frame's UpdateCamera will put it, leaving the engine's own view as it is.
/// A game started away from its usual start (Game with a Start, the
/// journey's levels and a walker put back at a checkpoint) places its sprites
/// with this before its first frame, so they are where the view is.
void CameraAt(CEngine& E, int32_t& CameraX, int32_t& CameraY);

/// Whether the walker has left the level: below its lowest line by more
/// than 200 px, or beyond its left or right end.
bool OutOfLevel(const CEngine& E);

struct Progress {
    int64_t Nodes = 0;
    int64_t Frames = 0;
    int32_t FloorsStood = 0;
    int32_t Floors = 0;
};

struct Options {
    /// Where the walker starts (its foot); the game's start when empty.
    std::optional<Point> Start;
    /// Bounds the time a hostile map can take. A full level of 2001 floors
    /// needs about 1.3 million frames for the whole answer (under a second
    /// in an optimised build); the shipped level needs some 80 000.
    int64_t MaxFrames = 4'000'000;
    /// A line the walker must not stand on: a route that puts it there ends.
    int32_t Forbidden = -1;
    /// By line position: stop as soon as the walker stands on one of these.
    const std::vector<bool>* Goal = nullptr;
    /// Set from any thread to stop the search soon; the result says Cancelled.
    const std::atomic<bool>* Cancel = nullptr;
    /// Called now and then on the searching thread, and once at the end.
    std::function<void(const Progress&)> OnProgress;
    /// Rectangles to watch (WalkerTouches): the result keeps the shortest
    /// route found to a frame in which the walker touches each.
    std::vector<Box> Targets;
};

struct Result {
    int64_t Nodes = 0;        ///< landed states expanded
    int64_t Frames = 0;       ///< frames simulated
    bool Truncated = false;   ///< stopped at the frame limit
    bool Cancelled = false;   ///< stopped by Options::Cancel
    bool GoalReached = false; ///< the walker stood on a goal line (search stopped)
    std::vector<bool> Stood;  ///< by line position: the walker stood on it
    int64_t Escapes = 0;      ///< routes that left the level
    std::vector<Fall> Falls;  ///< one a way out (last line and side), first found
    /// By line position: the first landed state found on it (the state the
    /// search went on from), if any.
    std::vector<std::optional<Snapshot>> Landed;
    std::vector<int32_t> LandedOrder; ///< the lines of Landed, in the order found

    /// The routes, as a tree of legs: each leg's keys follow its parent's.
    struct Leg {
        int32_t Parent;
        std::vector<pellory::FrameKeys> Keys;
    };
    std::vector<Leg> Legs;
    std::vector<int32_t> StoodLeg; ///< by line: the leg ending at the first frame on it, -1
    /// By line: the least and greatest x the walker stood at on it (the
    /// stretch the search knows the walker can get to; Lo > Hi when never).
    struct Span {
        int32_t Lo = INT32_MAX;
        int32_t Hi = INT32_MIN;
    };
    std::vector<Span> StoodX;
    /// By target: the leg ending at the first frame of the shortest route
    /// found that touches it (-1 never), and that route's frames.
    std::vector<int32_t> TargetLeg;
    std::vector<int64_t> TargetFrames;
};

/// Explores the states reachable from the start by walking, jumping and
/// riding, simulating at most Options.MaxFrames frames; see reach.cpp. With
/// From, the search starts from that state of a game on the same map instead.
/// Throws CRangeError on a map of more than 2001 records.
Result Search(std::span<const std::uint8_t> MapBytes, const Options& Opt = {},
              const Snapshot* From = nullptr);
/// The same on a map file; throws CInOutError when it cannot be read.
Result Search(const std::string& MapPath, const Options& Opt = {}, const Snapshot* From = nullptr);

/// The keys, frame by frame from the start, that first put the walker on
/// Line; empty when it was never stood on (or stood on from the start).
std::vector<pellory::FrameKeys> Route(const Result& R, int32_t Line);
/// The keys from the start to the first frame outside the level of a fall.
std::vector<pellory::FrameKeys> FallRoute(const Result& R, const Fall& F);
/// The keys of the shortest route found to touch Options::Targets[Target];
/// empty when none was found.
std::vector<pellory::FrameKeys> TargetRoute(const Result& R, std::size_t Target);

/// The floors (IsFloor, engine.h) the search never stood on, by position.
std::vector<int32_t> UnreachedFloors(const CLines& Lines, const Result& R);

/// One jump from a spot on a floor: where it lands and the foot's path.
struct Landing {
    pellory::FrameKeys Keys; ///< the direction held (with jump for the take-off)
    bool Landed = false;     ///< false: left the level, or still in the air
    int32_t Line = -1;       ///< line landed on
    Point At;
    std::vector<Point> Path; ///< the foot, frame by frame from the take-off
};
/// Puts the walker on the floor under At (with the platforms where the game
/// starts them) and jumps straight up, left and right from there, as the
/// engine moves it. Empty when no floor is within a short fall below At.
std::vector<Landing> JumpsFrom(std::span<const std::uint8_t> MapBytes, Point At);

} // namespace reach
