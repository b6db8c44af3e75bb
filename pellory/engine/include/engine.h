// SPDX-License-Identifier: GPL-3.0-or-later
// CLine, CLines, CEngine, CMovingObjects and their field names are kept from the original design.
//
// Level engine of Pellory: the level's line segments and their map file, the
// walker's motion and collision, the moving platforms, the camera.
//
// Units: every coordinate is a level pixel (x to the right, y downward) held
// in a 32-bit signed integer; speeds are pixels per tick; one tick is one frame.
//
// Positions of lines and movers are 0-based; -1 means none. The tables are
// fixed arrays of 2001 slots with a separate count: nothing grows.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

// Quotients and square roots are taken in 80-bit extended precision; some
// results (ties in the ground height of a slope) depend on it.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the engine needs an 80-bit long double with a 64-bit significand");

/// A point in level pixels.
struct CPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

/// A rectangle in level pixels; Left/Top are inside, Right/Bottom outside.
struct CRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
};

/// A file error of LoadFromFile / SaveToFile. `ErrorCode` is the operating
/// system's errno value; what() is "File not found" (ENOENT), "File access
/// denied" (EACCES, EPERM, EISDIR) or "I/O error <code>" for any other code.
class CInOutError : public std::runtime_error {
public:
    explicit CInOutError(int Code);
    /// The message for an errno value, as described above.
    static std::string MessageFor(int Code);

    int ErrorCode;
};

/// Raised by the loader when a map holds more records than the line table has
/// slots (a 2002nd record); what() is "Range check error". The 2001 lines read
/// before it stay in the set.
class CRangeError : public std::runtime_error {
public:
    CRangeError();
};

/// True when V lies between A and B, both ends included, in either order;
/// false when A = B.
bool IsBetween(int32_t V, int32_t A, int32_t B);

/// The engine's wall rule: a line is a wall when it is vertical and not a
/// point. CLine keeps IsWall by it; the editor and the tools ask it too.
constexpr bool IsWallShape(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    return X1 == X2 && Y1 != Y2;
}
/// A line of zero length: both end points the same. It holds a tile, but no
/// walker stands on it and no wall stops one.
constexpr bool IsPointShape(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    return X1 == X2 && Y1 == Y2;
}
/// A floor: neither a wall nor a point, so the walker may stand on it.
constexpr bool IsFloorShape(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    return !IsWallShape(X1, Y1, X2, Y2) && !IsPointShape(X1, Y1, X2, Y2);
}

/// One line segment of the level: collision geometry and the anchor of a tile.
class CLine {
public:
    CLine() = default;
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;

    // Virtual operations, in slot order.
    /// Store one coordinate, then recompute the wall flag.
    virtual void SetX1(int32_t Value);
    virtual void SetY1(int32_t Value);
    virtual void SetX2(int32_t Value);
    virtual void SetY2(int32_t Value);
    /// IsWall := X1 = X2 and Y1 != Y2.
    virtual void UpdateGeometry();

    virtual ~CLine() = default;

    int32_t Index = -1; ///< own position in the set, set by AddLine
    int32_t X1 = -1;    ///< first end point
    int32_t Y1 = -1;
    int32_t X2 = -1; ///< second end point
    int32_t Y2 = -1;
    bool IsWall = false;        ///< vertical line: X1 = X2 and Y1 != Y2
    int32_t LeftJoinWall = -1;  ///< wall whose second end point is this line's first
    int32_t RightJoinWall = -1; ///< never set by any operation
    int32_t LeftPassWall = -1;  ///< wall whose second end point lies below our first
    int32_t RightPassWall = -1; ///< never set by any operation
    int32_t TileX = 0;          ///< where the tile picture is drawn
    int32_t TileY = 0;
    int32_t TileIndex = 0; ///< picture in the tile image list
};

/// One map file record: a line's seven stored fields, in file order. On disk
/// each is a little-endian int32, 28 bytes a record, no header.
struct MapRecord {
    int32_t X1 = 0;
    int32_t Y1 = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t TileX = 0;
    int32_t TileY = 0;
    int32_t TileIndex = 0;
    bool operator==(const MapRecord&) const = default;
};

/// The record a line is stored as.
MapRecord RecordOf(const CLine& L);

/// The same rules for a line (a wall by its wall flag) and a record.
inline bool IsPoint(const CLine& L) {
    return IsPointShape(L.X1, L.Y1, L.X2, L.Y2);
}
inline bool IsFloor(const CLine& L) {
    return !L.IsWall && !IsPoint(L);
}
constexpr bool IsPoint(const MapRecord& R) {
    return IsPointShape(R.X1, R.Y1, R.X2, R.Y2);
}
constexpr bool IsFloor(const MapRecord& R) {
    return IsFloorShape(R.X1, R.Y1, R.X2, R.Y2);
}

/// Records as map file bytes (28 a record).
std::vector<std::uint8_t> EncodeMapRecords(std::span<const MapRecord> Records);
/// Map file bytes as records, as the loader reads them: a trailing partial
/// record is still a record, its missing bytes read as zero. No limit on the
/// count (the line table's is CLines::LineCapacity).
std::vector<MapRecord> DecodeMapRecords(std::span<const std::uint8_t> Data);

/// The level's line set, a fixed table of 2001 lines. It owns its lines.
class CLines {
public:
    static constexpr int32_t LineCapacity = 2001;
    /// Size of one map file record: X1, Y1, X2, Y2, TileX, TileY, TileIndex,
    /// each a little-endian int32.
    static constexpr std::size_t RecordSize = 28;

    CLines() = default;
    CLines(const CLines&) = delete;
    CLines& operator=(const CLines&) = delete;

    // Virtual operations, in slot order.
    /// The line at Position. Unchecked: pass 0..LineCount-1.
    virtual CLine* GetLine(int32_t Position) {
        assert(Position >= 0 && Position < LineCapacity);
        return Lines[static_cast<std::size_t>(Position)].get();
    }
    /// The same, for readers that hold the set as const (not one of the
    /// virtual slots: nothing overrides it).
    const CLine* GetLine(int32_t Position) const {
        assert(Position >= 0 && Position < LineCapacity);
        return Lines[static_cast<std::size_t>(Position)].get();
    }
    /// Set the left-hand links of line K from the walls at lower positions.
    virtual void LinkNeighbours(int32_t K);
    /// The highest position with an end point inside HitRect, or -1.
    virtual void FindLineAt(int32_t& Position);
    /// Append a line from P1 to P2. A full table stores nothing and returns false.
    virtual bool AddLine(CPoint P1, CPoint P2);
    /// LinkNeighbours for every line, without resetting links first.
    virtual void RelinkAll();
    /// Remove the line at K; later lines move down one position. Links are
    /// copied as they are, not renumbered.
    virtual void DeleteLine(int32_t K);
    /// Write the set as a map file. Writes a temporary file beside FileName
    /// and renames it over the old one, so a failed save never leaves a
    /// truncated map behind. Throws CInOutError.
    virtual void SaveToFile(const std::string& FileName);
    /// Replace the set by the content of a map file (opened read-only).
    /// Throws CInOutError on a file error (the set is then empty, or holds
    /// the lines read before the error) and CRangeError on a 2002nd record.
    virtual void LoadFromFile(const std::string& FileName);
    /// Release all lines, unless Clear has run and nothing was added since.
    virtual void Clear();
    /// HitRect := R, then FindLineAt into HitIndex.
    virtual void SetHitRect(const CRect& R);

    virtual ~CLines();

    /// Replace the set by the map records in Data, as LoadFromFile does with
    /// a file's bytes. A trailing partial record still becomes a line; its
    /// missing bytes read as zero. Throws CRangeError on a 2002nd record.
    void LoadFromBytes(std::span<const std::uint8_t> Data);
    /// The set as map file bytes (LineCount * 28 bytes).
    std::vector<std::uint8_t> SaveToBytes() const;

    std::array<std::unique_ptr<CLine>, LineCapacity> Lines; ///< 0..LineCount-1 in use
    int32_t LineCount = 0;
    int32_t HitIndex = 0; ///< result of the last SetHitRect
    CRect HitRect;
    bool Cleared = false; ///< Clear has run and no line was added since
};

/// A moving platform: shifts one line (and its tile) back and forth each tick.
class CMovingObjects {
public:
    int32_t LineIndex = 0;     ///< position of the line it shifts
    int32_t MoveX = 0;         ///< signed px per tick; flips at the ends of the x range
    int32_t MoveY = 0;         ///< signed px per tick; flips at the ends of the y range
    int32_t RangeX = 0;        ///< upper bound of TravelX
    int32_t RangeY = 0;        ///< upper bound of TravelY
    int32_t TravelY = 0;       ///< y travel counter, one unit per tick
    int32_t TravelX = 0;       ///< x travel counter, one unit per tick
    bool AutoStart = false;    ///< runs from the start, else waits for the walker
    bool Active = true;        ///< running
    bool YFollowsMove = false; ///< TravelY counts with MoveY's sign (else against it)
};

/// The level engine: the line set plus the walker, the view and the movers.
///
/// Per frame the game calls MoveMovers; ProbeOffset := 12; Step; ResetInput;
/// UpdateCamera; and then sets the key flags for the next tick (written once,
/// for everyone, as `pellory::StepFrame` and `pellory::HoldKeys`).
///
/// Hostile numbers never reach undefined behaviour: the walker's position,
/// the level extents and the camera saturate at the ends of the int32 range;
/// platform shifts and travel counters wrap modulo 2^32 (a platform keeps its
/// exact shape); intersections that do not exist (parallel lines) or lie
/// outside the int32 plane are no hit; distances saturate.
///
/// Final, so that the per-tick scans call their own operations directly
/// instead of through the virtual table (2001 lines, twice a tick).
class CEngine final : public CLines {
public:
    static constexpr int32_t MoverCapacity = 2001;
    // Direction codes.
    static constexpr uint8_t DirLeft = 2;
    static constexpr uint8_t DirRight = 3;
    static constexpr uint8_t DirNone = 4;
    /// A jump's tuning: it rises JumpStep px a tick for JumpRiseTicks ticks
    /// (JumpTicks counts them), then tops out and falls.
    static constexpr int32_t JumpRiseTicks = 16;
    static constexpr int32_t JumpStep = 8;

    CEngine() = default;

    // Virtual operations, in slot order after those of CLines.
    /// The line's end points lie within the view plus margins (32 px right,
    /// 64 px above); the same test decides which tiles are drawn.
    virtual bool IsNearView(int32_t Position);
    /// Intersection of the infinite lines A and B: X rounded (ties to even),
    /// then Y as the y of B at that integer X. Returns false and leaves X, Y
    /// unchanged when there is no such point (parallel lines, a vertical B)
    /// or it lies outside the int32 plane.
    virtual bool IntersectLines(int32_t Ax1, int32_t Ay1, int32_t Ax2, int32_t Ay2, int32_t Bx1,
                                int32_t By1, int32_t Bx2, int32_t By2, int32_t& X, int32_t& Y);
    /// Signed distance from (X, Y) to the line, positive above it; +-100 (or
    /// 200 for 0) outside the line's x span; unchanged when X1 = X2.
    virtual void DistanceToLine(int32_t X, int32_t Y, int32_t X1, int32_t Y1, int32_t X2,
                                int32_t Y2, int32_t& Distance);
    /// Wall and ground probe for a walker at (X, Y).
    virtual void Probe(int32_t X, int32_t Y);
    /// The mover at Index. Unchecked: pass 0..MoverCount-1.
    virtual CMovingObjects* GetMover(int32_t Index) {
        assert(Index >= 0 && Index < MoverCapacity);
        return Movers[static_cast<std::size_t>(Index)].get();
    }
    /// Clear the key flags; Direction := none.
    virtual void ResetInput();
    /// One tick of walker motion.
    virtual void Step();
    /// LevelWidth := largest X2 + 32; LevelHeight := largest Y1 or Y2.
    virtual void MeasureLevel();
    /// Put the view's corner around the walker and write it to CamX/CamY.
    virtual void UpdateCamera(int32_t& CamX, int32_t& CamY);
    /// One tick of every mover.
    virtual void MoveMovers();

    /// Register a mover. A full table stores nothing and returns false.
    bool AddMover(int32_t LineIndex, int32_t MoveX, int32_t MoveY, int32_t RangeX, int32_t RangeY,
                  bool AutoStart, bool YFollowsMove);

    /// Opt-in for an owner that promises that from now on only the movers
    /// change lines (MoveMovers, or their lines written back directly): no
    /// line is added, deleted or otherwise written. Probe then tests only the
    /// lines whose bounds come near the view, kept in a list that is rebuilt
    /// when the view leaves the area it covers, instead of all lines twice a
    /// tick. The results are the same: the list is in ascending order, holds
    /// every line IsNearView can pass and every mover's line, and each entry
    /// still goes through IsNearView. A change of LineCount or MoverCount
    /// rebuilds the list; other writes to lines break the promise.
    void FreezeLines();

    int32_t WalkerX = 0; ///< the walker's foot point
    int32_t WalkerY = 0;
    int32_t StandLine = 0;    ///< line stood on after the last probe, -1 none
    int32_t CarrierLine = 0;  ///< moving line carrying the walker, -1 none
    int32_t CarrierMover = 0; ///< mover carrying the walker
    int32_t WallHitX = 0;     ///< intersection of the last wall test
    int32_t WallHitY = 0;
    bool LeftFree = false; ///< no wall stops a step to the left
    bool RightFree = false;
    int32_t ProbeOffset = 0; ///< height above the foot at which walls are probed
    int32_t ViewX = 0;       ///< view's top-left corner
    int32_t ViewY = 0;
    int32_t ViewWidth = 0;
    int32_t ViewHeight = 0;
    uint8_t Direction = 0;         ///< DirLeft, DirRight, DirNone (0 also means no move)
    int32_t RightWallDistance = 0; ///< WallHitX - probe x, last right-hand test
    int32_t LeftWallDistance = 0;  ///< probe x - WallHitX, last left-hand test
    int32_t GroundX = 0;           ///< ground point below/above the probed point
    int32_t GroundY = 0;
    int32_t GroundDistance = 0; ///< signed distance to the last floor tested
    bool OnGround = false;
    bool JumpKey = false; ///< key flags, consumed by the next Step
    bool LeftKey = false;
    bool RightKey = false;
    int32_t WalkSpeed = 0;    ///< px per tick sideways
    int32_t VerticalStep = 0; ///< px per tick up or down
    bool Jumping = false;     ///< a jump is rising
    int32_t JumpTicks = 0;    ///< rising ticks towards the jump's end (JumpRiseTicks)
    int32_t LeftWallLine = 0; ///< wall stopping the step on that side, -1 none
    int32_t RightWallLine = 0;
    int32_t LevelWidth = 0;
    int32_t LevelHeight = 0;
    int32_t MoverCount = 0;
    std::array<std::unique_ptr<CMovingObjects>, MoverCapacity> Movers;

private:
    /// The positions Probe scans: all lines, or with FreezeLines the lines
    /// near the view.
    std::span<const int32_t> ProbeCandidates();

    bool Frozen_ = false;
    bool NearValid_ = false;
    int32_t NearLineCount_ = 0; ///< LineCount and MoverCount the list was built for
    int32_t NearMoverCount_ = 0;
    int64_t NearLeft_ = 0; ///< the area the list covers (the view's test area plus a margin)
    int64_t NearRight_ = 0;
    int64_t NearTop_ = 0;
    int64_t NearBottom_ = 0;
    std::vector<int32_t> Near_; ///< ascending positions
};
