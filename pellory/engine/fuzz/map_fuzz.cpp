// Fuzz entry: any byte string is a map. It is loaded, the engine is set up as
// the game sets it up, and the walker is stepped with keys taken from the same
// bytes. Crashes, sanitizer reports and broken invariants all abort.
#include "engine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "map_fuzz: invariant broken: %s\n", what);
        std::abort();
    }
}

/// One frame of the player's move, in the game's calling order, with the key
/// flags for the next frame taken from `keys`.
void Frame(CEngine& e, int32_t& camX, int32_t& camY, uint8_t keys) {
    e.MoveMovers();
    e.ProbeOffset = 12;
    e.Step();
    e.ResetInput();
    e.UpdateCamera(camX, camY);
    e.RightKey = (keys & 1) != 0;
    e.LeftKey = (keys & 2) != 0;
    e.JumpKey = (keys & 4) != 0;

    Check(camX == e.ViewX && camY == e.ViewY, "camera and view agree");
    Check(e.StandLine >= -1 && e.StandLine < e.LineCount, "StandLine names a line or none");
    Check(e.OnGround == (e.StandLine >= 0), "OnGround iff a line was found");
    Check(e.CarrierLine == -1 || e.CarrierLine == e.StandLine, "carried only while standing on it");
    Check(e.JumpTicks >= 0 && e.JumpTicks <= 16, "JumpTicks within a jump");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    auto engine = std::make_unique<CEngine>();
    CEngine& e = *engine;

    bool rangeError = false;
    try {
        e.LoadFromBytes({Data, Size});
    } catch (const CRangeError&) {
        rangeError = true;
    }

    // Every started record is a line, up to the table's 2001; the saved bytes
    // are the records read, a partial last one padded with zeros.
    const size_t records = (Size + CLines::RecordSize - 1) / CLines::RecordSize;
    const size_t kept = std::min<size_t>(records, CLines::LineCapacity);
    Check(rangeError == (records > kept), "a 2002nd record is a range error");
    Check(static_cast<size_t>(e.LineCount) == kept, "one line per record");
    const std::vector<uint8_t> saved = e.SaveToBytes();
    Check(saved.size() == kept * CLines::RecordSize, "saved size");
    std::vector<uint8_t> expect(saved.size(), 0);
    if (!expect.empty()) {
        std::memcpy(expect.data(), Data, std::min(Size, expect.size()));
    }
    Check(saved == expect, "save reproduces the records");

    // The game's set-up.
    e.WalkerX = 160;
    e.WalkerY = 1206;
    e.VerticalStep = 4;
    e.WalkSpeed = 5;
    e.ViewWidth = 640;
    e.ViewHeight = 480;
    e.MeasureLevel();
    if (e.LineCount > 180) {
        e.AddMover(179, 2, 3, 300, 380, false, false);
        e.AddMover(180, 0, 3, 0, 120, true, true);
    }

    int32_t camX = 0;
    int32_t camY = 0;
    const auto keyAt = [&](size_t t) -> uint8_t {
        return Size == 0 ? 0 : Data[Size - 1 - t % Size]; // read from the end
    };
    for (size_t t = 0; t < 300; ++t) {
        Frame(e, camX, camY, keyAt(t));
    }

    // Then from where line 0 begins, just above it: the fuzzer controls that
    // point fully, so walker, probe and camera meet every extreme value.
    if (e.LineCount > 0) {
        const CLine* first = e.GetLine(0);
        e.WalkerX = first->X1;
        e.WalkerY = first->Y1 > INT32_MIN + 4 ? first->Y1 - 4 : INT32_MIN;
        e.OnGround = false;
        e.Jumping = false;
        e.CarrierLine = -1;
        for (size_t t = 0; t < 100; ++t) {
            Frame(e, camX, camY, keyAt(t + 7));
        }
    }

    // The editing operations on whatever the map holds.
    if (Size >= 16) {
        int32_t r[4];
        std::memcpy(r, Data, sizeof r);
        e.SetHitRect(CRect{r[0], r[1], r[2], r[3]});
        Check(e.HitIndex >= -1 && e.HitIndex < e.LineCount, "hit index");
    }
    e.RelinkAll();
    for (int32_t i = 0; i < e.LineCount; ++i) {
        const CLine* L = e.GetLine(i);
        Check(L->Index == i, "Index equals position");
        Check(L->LeftJoinWall >= -1 && L->LeftJoinWall < i, "join links a lower wall");
        Check(L->LeftPassWall >= -1 && L->LeftPassWall < i, "pass links a lower wall");
    }
    if (e.LineCount > 0) {
        e.DeleteLine(static_cast<int32_t>(Size % static_cast<size_t>(e.LineCount)));
        Check(static_cast<size_t>(e.LineCount) == kept - 1, "delete removes one line");
    }
    e.Clear();
    Check(e.LineCount == 0 && e.Cleared, "clear empties the set");
    return 0;
}
