// SPDX-License-Identifier: GPL-3.0-or-later
// The level maker's helpers: a new level that plays, ground and wall brushes,
// the rule that decides whether the game draws a tile, and the order in which
// walls link to their floors. Pure functions over map records, shared by
// `pellory-map` and the level editor; each rule is also a check of the map
// check, so what the editor does for the maker can be verified on any map.
#pragma once

#include "engine.h"
#include "game_constants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pmap {

/// One map record: the seven stored fields of a line, in file order.
using Record = MapRecord; // the engine's record; EncodeMapRecords writes it

/// The tiles the maker's helpers lay, by their number in the catalogue
/// (pellory/assets/art/TILES.md).
namespace tile {
inline constexpr int32_t FlatGrass = 0;    // S1
inline constexpr int32_t GentleRise = 2;   // S3: 16 px up over 32 to the right
inline constexpr int32_t GentleFall = 3;   // S4
inline constexpr int32_t SteepRise = 4;    // S5: 32 px up over 32
inline constexpr int32_t SteepFall = 5;    // S6
inline constexpr int32_t WoodenBlock = 17; // W2, 32 x 32
inline constexpr int32_t Capsule = 20;     // l1, 96 x 32, walkable top at row 0
} // namespace tile

/// Width and height of a tile picture in pixels (the art catalogue); nullopt
/// for an index outside the tile list.
struct TileSize {
    int32_t Width;
    int32_t Height;
};
std::optional<TileSize> SizeOfTile(int32_t Index);

/// Where the game's view may stand: the range of its top-left corner.
struct ViewRange {
    int64_t MinX = INT32_MIN, MaxX = INT32_MAX;
    int64_t MinY = INT32_MIN, MaxY = INT32_MAX;
};
/// The view's range on a level, as the engine's camera bounds it by the
/// level's extent (MeasureLevel, UpdateCamera).
ViewRange CameraRange(const std::vector<Record>& Records);

/// Whether the game draws the line's tile every time any pixel of it is on
/// screen. The game draws a tile only while its line's end points lie near
/// the view (the engine's IsNearView: within the view, 32 px to its right
/// and 64 px above it), so the end points must reach the picture's right
/// column and top row: max x >= tile right - 1, min x <= tile left + 33,
/// min y <= tile top + 1, max y >= tile bottom - 65, except where the view
/// cannot go (the level's edges). True for a tile index with no picture
/// (another check reports those).
bool TileAlwaysDrawn(const Record& R, const ViewRange& View = {});

/// The grid of the ground tiles: one segment of a ground chain is this wide.
constexpr int32_t GroundTileWidth = 32;
/// How far each earth layer under the ground lies below the one above: the
/// ground pictures are 64 high, and the layer above covers the next one's
/// grass band.
constexpr int32_t EarthLayerStep = 56;

/// A harmless point: a zero-length line (the probes pass over it) that
/// anchors a tile whose top-left corner is (TileX, TileY), so that the game
/// draws it whenever it is on screen.
Record TileAnchor(int32_t TileX, int32_t TileY, int32_t TileIndex);

/// Filler for the lines the game needs before its platforms: a point and its
/// tile up and left of the level's origin, where the game's view never looks.
Record Filler();

/// Ground drawn from A to B as the game shows ground: tile-wide segments
/// sharing end points from the left end to the right, each with the ground
/// tile its slope calls for and that tile at its own anchor. The slope of the
/// chain is rounded to one the tiles have (flat, 16 or 32 px a tile, up or
/// down), so B's y may move. Depth > 0 adds the earth under it, layers of
/// ground pictures anchored on points, deepest first, before the surface, so
/// the surface covers their grass. At least one segment.
std::vector<Record> GroundChain(CPoint A, CPoint B, int32_t Depth = 0);

/// A wall from A to B (same x) with its wooden blocks along its length, left
/// of the wall: the wall line from its top to its foot (the foot is the end
/// the game links floors to) carrying the lowest block, and a point for each
/// block above it; no more records than a map holds (CLines::LineCapacity),
/// the lowest ones.
std::vector<Record> WallWithBlocks(CPoint A, CPoint B);

/// A wall of blocks standing free, as the editor's wall tool lays it: a
/// walker meets it at the blocks' face from either side. Walls stop the
/// walker only on their line, so the blocks' left face (32 px left of the
/// wall) gets a wall line of its own, first, carrying the top block, which a
/// later record of the wall draws at the same place anyway; then the records
/// of WallWithBlocks. No more records than a map holds.
std::vector<Record> FreeStandingWall(CPoint A, CPoint B);

/// Whether the game's picture is the same with or without the tile of the
/// line at Position, because another line that is always drawn
/// (TileAlwaysDrawn) draws the same tile at the same place: later, or
/// earlier with no tile drawn over it in between. The game draws keyed tiles
/// in line order, so a second copy changes no pixel. The moving platforms
/// neither repeat a tile nor stand between (their tiles go anywhere).
bool TileRepeatedByDrawnLine(const std::vector<Record>& Records, int32_t Position,
                             const ViewRange& View = {});

/// Positions of floors that touch the wall at Wall (their first end point on
/// the wall) but come before it, so that the game links them to nothing.
/// Empty when Wall is not a wall or every touching floor comes after it.
std::vector<int32_t> FloorsBeforeWall(const std::vector<Record>& Records, int32_t Wall);

/// Puts each wall at or after First before the floors it touches, as the
/// game needs for its links, by exchanging it with the earliest such floor
/// (platform positions excepted). Returns what moved, as "wall W <-> floor F"
/// pairs.
std::vector<std::pair<int32_t, int32_t>> OrderWallsBeforeFloors(std::vector<Record>& Records,
                                                                int32_t First = 0);

/// A small level that plays: the left edge's wall of blocks, ground with
/// earth under the start and on to the right, the elevator (line 180) that
/// comes down to the ground and carries the walker up, and the lift (line
/// 179) at the ground's right end. Exactly the game's minimum of lines, and
/// the map check finds nothing in it.
std::vector<Record> StarterLevel();

} // namespace pmap
