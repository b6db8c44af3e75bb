// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz entry for the walker over a loaded level: the level is set up as the
// game sets it up and stepped for 400 ticks in the game's calling order, with
// held keys taken from the input.
//
// Input: byte 0 chooses how the rest becomes a level:
//   bit 0  the records are repeated until the level has 181 lines, so that the
//          game's two platforms (lines 179 and 180) exist even for a short
//          input; otherwise the rest is the map as it stands;
//   bit 1  the second phase starts on line 0's first end point rather than at
//          the walker's position after the first.
// The key script is read backwards from the input's last byte, wrapping round:
// each byte holds right (bit 0), left (bit 1) and jump (bit 2) for 1 + (byte >> 3)
// ticks.
#include "fuzz_entries.h"

#include "engine.h"
#include "game_frame.h"
#include "game_setup.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace pellory_fuzz {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "engine_step_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

constexpr size_t GameLines = pellory::GameMinimumLines;
constexpr int FirstPhaseTicks = 300;
constexpr int SecondPhaseTicks = 100;

/// Held keys from the end of the input backwards, each for its own count of ticks.
class KeyScript {
public:
    KeyScript(const uint8_t* Data, size_t Size) : Data_(Data), Size_(Size) {}
    uint8_t Next() {
        if (Size_ == 0) {
            return 0;
        }
        if (left_ == 0) {
            held_ = Data_[Size_ - 1 - pos_ % Size_];
            ++pos_;
            left_ = 1 + (held_ >> 3);
        }
        --left_;
        return held_ & 7;
    }

private:
    const uint8_t* Data_;
    size_t Size_;
    size_t pos_ = 0;
    int left_ = 0;
    uint8_t held_ = 0;
};

/// The distances between a line's end points and its tile, modulo 2^32: a
/// platform shifts all of them alike, so they never change.
struct Shape {
    uint32_t DX, DY, TX, TY;
    bool operator==(const Shape&) const = default;
};
Shape ShapeOf(const CLine& L) {
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    return {u(L.X2) - u(L.X1), u(L.Y2) - u(L.Y1), u(L.TileX) - u(L.X1), u(L.TileY) - u(L.Y1)};
}

/// One frame of the player's move, in the game's calling order, then the key
/// flags for the next frame, then what must hold after every frame.
void Frame(CEngine& e, int32_t& camX, int32_t& camY, uint8_t keys) {
    const int32_t x = e.WalkerX;
    pellory::StepFrame(e, camX, camY);
    // The input's own bits (1 right, 2 left), kept so the seeds mean what they did.
    pellory::HoldKeys(e, {(keys & 2) != 0, (keys & 1) != 0, (keys & 4) != 0});

    Check(camX == e.ViewX && camY == e.ViewY, "camera and view agree");
    Check(e.StandLine >= -1 && e.StandLine < e.LineCount, "StandLine names a line or none");
    Check(e.OnGround == (e.StandLine >= 0), "OnGround iff a line was found");
    Check(e.CarrierLine == -1 || e.CarrierLine == e.StandLine, "carried only while standing on it");
    Check(e.JumpTicks >= 0 && e.JumpTicks <= CEngine::JumpRiseTicks, "JumpTicks within a jump");
    Check(e.LeftWallLine == -1 || e.GetLine(e.LeftWallLine)->IsWall, "stopped only by a wall");
    Check(e.RightWallLine == -1 || e.GetLine(e.RightWallLine)->IsWall, "stopped only by a wall");
    // Sideways the walker moves at most its own step plus a platform's; at the
    // edge of the plane it saturates, which is less.
    const int64_t dx = static_cast<int64_t>(e.WalkerX) - x;
    Check(dx >= -7 && dx <= 7, "sideways step within walk speed and platform speed");
}

} // namespace

int FuzzEngineStep(const uint8_t* Data, size_t Size) {
    const uint8_t control = Size > 0 ? Data[0] : 0;
    const uint8_t* map = Size > 0 ? Data + 1 : Data;
    const size_t mapSize = Size > 0 ? Size - 1 : 0;

    std::vector<uint8_t> level(map, map + mapSize);
    const size_t records = (mapSize + CLines::RecordSize - 1) / CLines::RecordSize;
    if ((control & 1) != 0 && records > 0 && records < GameLines) {
        level.resize(records * CLines::RecordSize, 0);
        for (size_t i = records; i < GameLines; ++i) {
            const size_t from = (i % records) * CLines::RecordSize;
            level.insert(level.end(), level.begin() + static_cast<std::ptrdiff_t>(from),
                         level.begin() + static_cast<std::ptrdiff_t>(from + CLines::RecordSize));
        }
    }

    auto engine = std::make_unique<CEngine>();
    CEngine& e = *engine;
    try {
        e.LoadFromBytes(level);
    } catch (const CRangeError&) {
        // The 2001 lines read stay; the game skips its set-up then, but the
        // engine must cope with a full table all the same.
    }

    // The game's set-up.
    pellory::PlaceWalkerAtStart(e);
    pellory::ConfigureEngine(e);

    std::vector<Shape> shapes;
    std::vector<uint8_t> still;
    for (int32_t i = 0; i < e.LineCount; ++i) {
        shapes.push_back(ShapeOf(*e.GetLine(i)));
    }
    const auto fixedLines = [&e] {
        // Every line but the platforms' as bytes: nothing else may move them.
        std::vector<uint8_t> out = e.SaveToBytes();
        for (int32_t m = 0; m < e.MoverCount; ++m) {
            const auto at = static_cast<size_t>(e.GetMover(m)->LineIndex) * CLines::RecordSize;
            std::memset(out.data() + at, 0, CLines::RecordSize);
        }
        return out;
    };
    still = fixedLines();

    int32_t camX = 0;
    int32_t camY = 0;
    KeyScript keys(Data, Size);
    for (int t = 0; t < FirstPhaseTicks; ++t) {
        Frame(e, camX, camY, keys.Next());
    }

    // Then again from a point just above where line 0 begins: the input
    // controls that point fully, so walker, probe and camera meet every
    // extreme value.
    if (e.LineCount > 0 && (control & 2) != 0) {
        const CLine* first = e.GetLine(0);
        e.WalkerX = first->X1;
        e.WalkerY = first->Y1 > INT32_MIN + 4 ? first->Y1 - 4 : INT32_MIN;
        e.OnGround = false;
        e.Jumping = false;
        e.CarrierLine = -1;
    }
    for (int t = 0; t < SecondPhaseTicks; ++t) {
        Frame(e, camX, camY, keys.Next());
    }

    for (int32_t i = 0; i < e.LineCount; ++i) {
        Check(ShapeOf(*e.GetLine(i)) == shapes[static_cast<size_t>(i)],
              "a line keeps its shape and its tile's place");
    }
    Check(fixedLines() == still, "only the platforms' lines move");
    return 0;
}

} // namespace pellory_fuzz
