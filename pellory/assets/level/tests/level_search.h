// SPDX-License-Identifier: GPL-3.0-or-later
// The game's frame as far as the level engine goes, and a bounded search over
// the states the walker can reach in the shipped level.
#pragma once

#include "engine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace level {

/// Keys held during a frame (the player's up, left and right).
enum Held : unsigned { NoKey = 0, LeftKey = 1, RightKey = 2, UpKey = 4 };

/// The level engine as the game's window sets it up: walker at (160, 1206),
/// the map loaded, VerticalStep 4, WalkSpeed 5, the level measured, a
/// 640 x 480 view and the two platforms registered.
struct Game {
    explicit Game(const std::string& MapPath);
    /// One frame of the game: the key flags as the previous frame left them
    /// from Keys, then MoveMovers, ProbeOffset := 12, Step, ResetInput and
    /// UpdateCamera, in the player sprite's order.
    void Frame(unsigned Keys);

    CEngine Engine;
    int32_t CameraX = 0;
    int32_t CameraY = 0;
};

/// Everything of a running game that changes from frame to frame: the
/// walker's fields, the camera, the two platform lines and their movers.
/// The rest of the line set never changes, so this is a whole game state.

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
    } Platforms[2];
};

Snapshot Save(const Game& G);
void Restore(Game& G, const Snapshot& S);

struct SearchResult {
    int64_t Nodes = 0;       ///< landed states expanded
    int64_t Frames = 0;      ///< frames simulated
    bool Truncated = false;  ///< stopped at the frame limit
    std::vector<bool> Stood; ///< by line position: the walker stood on it
    int64_t Escapes = 0;     ///< states outside the level (fallen out, beyond an edge)
    std::string FirstEscape; ///< how the first such state was reached
    /// By line position: the first landed state found on it (the state the
    /// search went on from), if any.
    std::vector<std::optional<Snapshot>> Landed;
    std::vector<int32_t> LandedOrder; ///< the lines of Landed, in the order found
    bool GoalReached = false;         ///< the walker stood on a goal line (search stopped)
};

struct SearchOptions {
    int64_t MaxFrames = 200000;
    /// A line the walker must not stand on: a route that puts it there ends.
    int32_t Forbidden = -1;
    /// By line position: stop as soon as the walker stands on one of these.
    const std::vector<bool>* Goal = nullptr;
};

/// Explores the states reachable from the game's start by walking, jumping
/// and riding, simulating at most MaxFrames frames; see level_search.cpp.
SearchResult SearchReachable(const std::string& MapPath, int64_t MaxFrames);

/// The same search with options, from the game's start or from a state of a
/// game on the same map.
SearchResult Search(const std::string& MapPath, const SearchOptions& Options,
                    const Snapshot* From = nullptr);

} // namespace level
