// SPDX-License-Identifier: GPL-3.0-or-later
#include "map_maker.h"

#include "pellory_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace pmap {

namespace {

using namespace tile;
constexpr int32_t BlockSize = 32;
constexpr int32_t CapsuleWidth = 96;

int32_t Clamp32(int64_t V) {
    return static_cast<int32_t>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX));
}

bool IsPlatformPosition(int32_t Position, std::size_t Count) {
    return Count >= static_cast<std::size_t>(pellory::GameMinimumLines) &&
           (Position == pellory::Lift.LineIndex || Position == pellory::Elevator.LineIndex);
}

} // namespace

std::optional<TileSize> SizeOfTile(int32_t Index) {
    if (Index < 0 || Index >= pellory::art::TileCount) {
        return std::nullopt;
    }
    const pellory::art::Tile& t = pellory::art::TileTable[static_cast<std::size_t>(Index)];
    return TileSize{t.Width, t.Height};
}

ViewRange CameraRange(const std::vector<Record>& Records) {
    int64_t width = 0, height = 0;
    for (const Record& r : Records) {
        width = std::max<int64_t>(width, int64_t{r.X2} + 32);
        height = std::max<int64_t>({height, r.Y1, r.Y2});
    }
    const int64_t x = width - pellory::ViewWidth;
    const int64_t y = height + 32 - pellory::ViewHeight;
    return {std::min<int64_t>(0, x), std::max<int64_t>(0, x), std::min<int64_t>(0, y),
            std::max<int64_t>(0, y)};
}

bool TileAlwaysDrawn(const Record& R, const ViewRange& View) {
    const std::optional<TileSize> size = SizeOfTile(R.TileIndex);
    if (!size) {
        return true;
    }
    // In 64 bits: tile positions may lie anywhere in the int32 plane.
    const int64_t minX = std::min(R.X1, R.X2), maxX = std::max(R.X1, R.X2);
    const int64_t minY = std::min(R.Y1, R.Y2), maxY = std::max(R.Y1, R.Y2);
    const int64_t left = R.TileX, top = R.TileY;
    const int64_t right = left + size->Width - 1, bottom = top + size->Height - 1;
    // The views that show part of the tile: corners in [x0, x1] x [y0, y1].
    const int64_t x0 = std::max(View.MinX, left + 1 - pellory::ViewWidth);
    const int64_t x1 = std::min(View.MaxX, right);
    const int64_t y0 = std::max(View.MinY, top + 1 - pellory::ViewHeight);
    const int64_t y1 = std::min(View.MaxY, bottom);
    if (x0 > x1 || y0 > y1) {
        return true; // never on screen
    }
    // IsNearView must hold at the extremes of that range, and so between.
    return maxX >= x1 && minX <= x0 + pellory::ViewWidth + 32 && minY <= y0 + pellory::ViewHeight &&
           maxY >= y1 - 64;
}

Record TileAnchor(int32_t TileX, int32_t TileY, int32_t TileIndex) {
    const int32_t x = Clamp32(int64_t{TileX} + GroundTileWidth);
    return {x, TileY, x, TileY, TileX, TileY, TileIndex};
}

Record Filler() {
    return TileAnchor(-1024 - BlockSize, -1024, WoodenBlock);
}

std::vector<Record> GroundChain(CPoint A, CPoint B, int32_t Depth) {
    if (B.X < A.X) {
        std::swap(A, B);
    }
    const int64_t width = int64_t{B.X} - A.X;
    const int64_t segments =
        std::clamp<int64_t>((width + GroundTileWidth / 2) / GroundTileWidth, 1, 2000);
    // The rise of one segment: the nearest the ground tiles have.
    const double perSegment = (double(B.Y) - A.Y) / double(segments);
    static constexpr std::array<std::pair<int32_t, int32_t>, 5> Slopes{
        {{-32, SteepRise}, {-16, GentleRise}, {0, FlatGrass}, {16, GentleFall}, {32, SteepFall}}};
    auto best = Slopes[2];
    for (const auto& s : Slopes) {
        if (std::abs(s.first - perSegment) < std::abs(best.first - perSegment)) {
            best = s;
        }
    }
    const int32_t layers = Depth > 0 ? (Depth + EarthLayerStep - 1) / EarthLayerStep : 0;
    std::vector<Record> earth;
    std::vector<Record> surface;
    for (int64_t k = 0; k < segments; ++k) {
        const int32_t x1 = Clamp32(A.X + k * GroundTileWidth);
        const int32_t x2 = Clamp32(int64_t{x1} + GroundTileWidth);
        const int32_t y1 = Clamp32(A.Y + k * best.first);
        const int32_t y2 = Clamp32(int64_t{y1} + best.first);
        const int32_t top = std::min(y1, y2);
        surface.push_back({x1, y1, x2, y2, x1, top, best.second});
        for (int32_t l = 1; l <= layers; ++l) {
            earth.push_back(TileAnchor(x1, Clamp32(top + int64_t{l} * EarthLayerStep), FlatGrass));
        }
    }
    // Deepest layer first: a later tile covers an earlier one.
    std::stable_sort(earth.begin(), earth.end(),
                     [](const Record& a, const Record& b) { return a.TileY > b.TileY; });
    earth.insert(earth.end(), surface.begin(), surface.end());
    return earth;
}

namespace {

std::vector<Record> BlocksOnWall(CPoint A, CPoint B, std::size_t Most) {
    const int32_t x = A.X;
    const int32_t top = std::min(A.Y, B.Y);
    const int32_t foot = std::max(A.Y, B.Y);
    const int32_t left = Clamp32(int64_t{x} - BlockSize);
    const int64_t length = int64_t{foot} - top;
    // The lowest block hangs on the wall itself; a wall shorter than a block
    // carries it from its top, so that the game still draws it.
    const int32_t lowest = length >= BlockSize - 1 ? foot - BlockSize : top;
    std::vector<Record> out{{x, top, x, foot, left, lowest, WoodenBlock}};
    // No more blocks than a map holds: a wall drawn across the plane would
    // otherwise ask for some 134 million of them.
    for (int64_t y = int64_t{lowest} - BlockSize; y > int64_t{top} - BlockSize && out.size() < Most;
         y -= BlockSize) {
        out.push_back(TileAnchor(left, Clamp32(y), WoodenBlock));
    }
    return out;
}

bool Overlap(const Record& A, const Record& B) {
    const std::optional<TileSize> a = SizeOfTile(A.TileIndex), b = SizeOfTile(B.TileIndex);
    if (!a || !b) {
        return false; // no picture: the game draws nothing
    }
    return int64_t{A.TileX} < int64_t{B.TileX} + b->Width &&
           int64_t{B.TileX} < int64_t{A.TileX} + a->Width &&
           int64_t{A.TileY} < int64_t{B.TileY} + b->Height &&
           int64_t{B.TileY} < int64_t{A.TileY} + a->Height;
}

} // namespace

bool TileRepeatedByDrawnLine(const std::vector<Record>& Records, int32_t Position,
                             const ViewRange& View) {
    if (Position < 0 || static_cast<std::size_t>(Position) >= Records.size() ||
        IsPlatformPosition(Position, Records.size())) {
        return false;
    }
    const Record& r = Records[static_cast<std::size_t>(Position)];
    const auto repeats = [&](std::size_t J) {
        const Record& o = Records[J];
        return o.TileIndex == r.TileIndex && o.TileX == r.TileX && o.TileY == r.TileY &&
               !IsPlatformPosition(static_cast<int32_t>(J), Records.size()) &&
               TileAlwaysDrawn(o, View);
    };
    // Drawn later, it covers whatever this line's copy did, and nothing else.
    for (std::size_t j = static_cast<std::size_t>(Position) + 1; j < Records.size(); ++j) {
        if (repeats(j)) {
            return true;
        }
    }
    // Drawn earlier, this copy only restores it, as long as no tile between
    // (nor a platform, whose tile goes anywhere) was drawn over it.
    for (std::size_t j = static_cast<std::size_t>(Position); j-- > 0;) {
        if (repeats(j)) {
            return true;
        }
        if (Overlap(Records[j], r) || IsPlatformPosition(static_cast<int32_t>(j), Records.size())) {
            return false;
        }
    }
    return false;
}

std::vector<Record> WallWithBlocks(CPoint A, CPoint B) {
    return BlocksOnWall(A, B, static_cast<std::size_t>(CLines::LineCapacity));
}

std::vector<Record> FreeStandingWall(CPoint A, CPoint B) {
    std::vector<Record> blocks =
        BlocksOnWall(A, B, static_cast<std::size_t>(CLines::LineCapacity) - 1);
    const Record& wall = blocks.front();
    const int32_t face = Clamp32(int64_t{wall.X1} - BlockSize);
    // The face's tile is the top block, which its anchor (or, for one block,
    // the wall) draws again later: the face adds nothing to the picture.
    const Record& top = blocks.back();
    std::vector<Record> out{{face, wall.Y1, face, wall.Y2, top.TileX, top.TileY, top.TileIndex}};
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
}

std::vector<int32_t> FloorsBeforeWall(const std::vector<Record>& Records, int32_t Wall) {
    if (Wall < 0 || static_cast<std::size_t>(Wall) >= Records.size()) {
        return {};
    }
    const Record& w = Records[static_cast<std::size_t>(Wall)];
    if (!IsWallShape(w.X1, w.Y1, w.X2, w.Y2)) {
        return {};
    }
    // The game links a floor to a wall when the floor's first end point lies
    // on the wall's x at or above its second end point; "touching" is that
    // point on the wall itself.
    const int32_t top = std::min(w.Y1, w.Y2);
    std::vector<int32_t> before;
    for (std::size_t i = 0; i < Records.size(); ++i) {
        const Record& f = Records[i];
        if (!IsFloor(f) || f.X1 != w.X2 || f.Y1 > w.Y2 || f.Y1 < top) {
            continue;
        }
        if (i > static_cast<std::size_t>(Wall)) {
            return {}; // it links to this one
        }
        before.push_back(static_cast<int32_t>(i));
    }
    return before;
}

std::vector<std::pair<int32_t, int32_t>> OrderWallsBeforeFloors(std::vector<Record>& Records,
                                                                int32_t First) {
    std::vector<std::pair<int32_t, int32_t>> moved;
    for (int32_t w = std::max(First, 0); static_cast<std::size_t>(w) < Records.size(); ++w) {
        const std::vector<int32_t> before = FloorsBeforeWall(Records, w);
        if (before.empty() || IsPlatformPosition(w, Records.size())) {
            continue;
        }
        for (const int32_t f : before) {
            if (!IsPlatformPosition(f, Records.size())) {
                // The floor moves to the wall's place, after it: a floor keeps
                // every link it had, since a wall before it stays before it.
                std::swap(Records[static_cast<std::size_t>(f)],
                          Records[static_cast<std::size_t>(w)]);
                moved.emplace_back(w, f);
                break;
            }
        }
    }
    return moved;
}

std::vector<Record> StarterLevel() {
    constexpr int32_t ground = 1280;    // where the walker lands from the start
    constexpr int32_t groundLeft = 32;  // the left edge's wall
    constexpr int32_t groundTiles = 57; // with its earth, the lines before the platforms
    constexpr int32_t earthDepth = 2 * EarthLayerStep;
    static_assert(pellory::StartX > groundLeft && pellory::StartY < ground);
    std::vector<Record> level =
        WallWithBlocks({groundLeft, ground - 8 * BlockSize}, {groundLeft, ground});
    const int32_t groundRight = groundLeft + groundTiles * GroundTileWidth;
    for (const Record& r : GroundChain({groundLeft, ground}, {groundRight, ground}, earthDepth)) {
        level.push_back(r);
    }
    while (level.size() < static_cast<std::size_t>(pellory::Lift.LineIndex)) {
        level.push_back(Filler());
    }
    level.resize(static_cast<std::size_t>(pellory::Lift.LineIndex));
    // The lift waits at the ground's right end for the walker to step on.
    level.push_back(
        {groundRight, ground, groundRight + CapsuleWidth, ground, groundRight, ground, Capsule});
    // The elevator comes down to the ground in front of the start, and up
    // again with the walker on it.
    const int32_t elevatorX = 640;
    const int32_t elevatorTop = ground - pellory::Elevator.MoveY * pellory::Elevator.RangeY;
    level.push_back({elevatorX, elevatorTop, elevatorX + CapsuleWidth, elevatorTop, elevatorX,
                     elevatorTop, Capsule});
    return level;
}

} // namespace pmap
