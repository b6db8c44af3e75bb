// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's shortcuts (a distance beyond a line's ends decided by the side's
// sign, floors plainly outside the ground window passed over) must give what
// the whole extended-precision reckoning gives, bit for bit: each case is
// reckoned both ways (UseEngineShortcuts) and compared.
#include "level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int32_t Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Max = std::numeric_limits<int32_t>::max();

/// Puts the shortcuts back on however a test ends.
struct ShortcutsBackOn {
    ~ShortcutsBackOn() { UseEngineShortcuts(true); }
};

struct DistanceCase {
    int32_t X, Y, X1, Y1, X2, Y2;
};

std::string Describe(const DistanceCase& c) {
    std::ostringstream s;
    s << "point (" << c.X << ", " << c.Y << "), line (" << c.X1 << ", " << c.Y1 << ") - (" << c.X2
      << ", " << c.Y2 << ")";
    return s.str();
}

int32_t Distance(bool Shortcuts, const DistanceCase& c) {
    UseEngineShortcuts(Shortcuts);
    static CEngine e;
    int32_t d = 12345; // left alone only for a vertical line
    e.DistanceToLine(c.X, c.Y, c.X1, c.Y1, c.X2, c.Y2, d);
    return d;
}

__extension__ typedef __int128 Int128;

Int128 SideOf(const DistanceCase& c) {
    // A*(X - X1) + B*(Y - Y1), exactly.
    return static_cast<Int128>(static_cast<int64_t>(c.Y1) - c.Y2) *
               (static_cast<int64_t>(c.X) - c.X1) +
           static_cast<Int128>(static_cast<int64_t>(c.X2) - c.X1) *
               (static_cast<int64_t>(c.Y) - c.Y1);
}

// Beyond a line's ends the shortcut decides by the side's sign once |side|
// exceeds |A| + |B|; the cases that matter are those around that bound and
// around the distances that round to 0 (200) or to +-1, where the sign alone
// would be wrong: points on the line's extension and a unit or two off it,
// steep and flat lines, both orders of the ends, and the plane's ends.
TEST(EngineShortcutsTest, DistanceToALineIsTheFullReckoningsBitForBit) {
    const ShortcutsBackOn restore;
    std::mt19937 random(20261231);
    const auto between = [&random](int64_t lo, int64_t hi) {
        return static_cast<int32_t>(std::uniform_int_distribution<int64_t>(lo, hi)(random));
    };
    std::vector<DistanceCase> cases = {
        {-1, 0, 0, 0, 10, 0},       {11, 1, 0, 0, 10, 0},       {-5, 1, 10, 0, 0, 0},
        {20, 2, 0, 0, 10, 1},       {-10, -1, 0, 0, 10, 1},     {Min, Max, 0, 0, 1, 0},
        {Max, Min, Min, Min, 0, 0}, {Min, Min, Max, Max, 0, 0}, {Max, Max, Min, Max, Max - 1, Min},
        {5, 5, 5, 0, 5, 10},        {0, 0, 3, 3, 3, 3},
    };
    for (int n = 0; n < 100000; ++n) {
        DistanceCase c{};
        const int32_t reach = n % 4 == 0 ? 1 << 30 : n % 4 == 1 ? 100000 : 300;
        c.X1 = between(-reach, reach);
        c.Y1 = between(-reach, reach);
        do {
            c.X2 = n % 5 == 0 ? c.X1 + between(-3, 3) : between(-reach, reach);
        } while (c.X2 == c.X1);
        c.Y2 = n % 7 == 0 ? c.Y1 + between(-2, 2) : between(-reach, reach);
        const int64_t a = static_cast<int64_t>(c.Y1) - c.Y2;
        const int64_t b = static_cast<int64_t>(c.X2) - c.X1;
        // A point beyond one end: on the line's extension, or near it.
        const int32_t k = between(1, 4);
        const bool pastSecond = n % 2 == 0;
        const int64_t ex = pastSecond ? c.X2 + k * b : c.X1 - k * b;
        const int64_t ey = pastSecond ? c.Y2 - k * a : c.Y1 + k * a;
        if (ex < Min || ex > Max) {
            continue;
        }
        c.X = static_cast<int32_t>(ex);
        const int64_t slope = std::abs(a) + std::abs(b);
        switch (n % 3) {
        case 0: // on the extension, or a few units off it
            c.Y = static_cast<int32_t>(std::clamp<int64_t>(ey + between(-3, 3), Min, Max));
            break;
        case 1: { // the side near +-(|A| + |B|), or near the length
            const int64_t target =
                (n % 2 == 0 ? 1 : -1) *
                (n % 4 < 2 ? slope
                           : static_cast<int64_t>(std::sqrt(static_cast<double>(a) * a +
                                                            static_cast<double>(b) * b)));
            const int64_t off = static_cast<int64_t>(a) * (c.X - static_cast<int64_t>(c.X1));
            const int64_t y = c.Y1 + (target - off) / b + between(-2, 2);
            c.Y = static_cast<int32_t>(std::clamp<int64_t>(y, Min, Max));
            break;
        }
        default: // anywhere, inside the span too
            c.X = between(-2 * static_cast<int64_t>(reach), 2 * static_cast<int64_t>(reach));
            c.Y = between(-2 * static_cast<int64_t>(reach), 2 * static_cast<int64_t>(reach));
            break;
        }
        cases.push_back(c);
    }
    int nearBound = 0;
    int beyondEnds = 0;
    for (const DistanceCase& c : cases) {
        const int32_t full = Distance(false, c);
        ASSERT_EQ(Distance(true, c), full) << Describe(c);
        if (c.X < std::min(c.X1, c.X2) || c.X > std::max(c.X1, c.X2)) {
            ++beyondEnds;
            const Int128 side = SideOf(c);
            const int64_t slope = std::abs(static_cast<int64_t>(c.Y1) - c.Y2) +
                                  std::abs(static_cast<int64_t>(c.X2) - c.X1);
            nearBound += side >= -slope - 2 && side <= slope + 2 ? 1 : 0;
        }
    }
    // The table reaches the cases it is for.
    EXPECT_GT(beyondEnds, 50000);
    EXPECT_GT(nearBound, 10000);
}

// Everything Probe writes.
auto ProbeFields(const CEngine& e) {
    return std::make_tuple(e.StandLine, e.WallHitX, e.WallHitY, e.LeftFree, e.RightFree,
                           e.RightWallDistance, e.LeftWallDistance, e.GroundX, e.GroundY,
                           e.GroundDistance, e.OnGround, e.Jumping, e.LeftWallLine,
                           e.RightWallLine);
}

// Random crowded levels around the walker (floors, slopes steep and gentle,
// lines stacked a few px apart, walls, zero-length and stale-vertical lines,
// lines ending at the walker's x), probed at points just above, on and below
// them in both directions, frozen and not: every field Probe writes is the
// full reckoning's, including the distance to the last floor measured, which
// the shortcuts leave to the end.
TEST(EngineShortcutsTest, ProbeWritesWhatTheFullReckoningWrites) {
    const ShortcutsBackOn restore;
    std::mt19937 random(7);
    const auto between = [&random](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    int stood = 0;
    int probes = 0;
    for (int level = 0; level < 300; ++level) {
        std::vector<test::Seg> segs;
        const int count = between(1, 60);
        for (int i = 0; i < count; ++i) {
            const int32_t x = between(0, 700);
            const int32_t y = between(0, 500);
            switch (between(0, 7)) {
            case 0:
                segs.push_back({x, y - between(1, 80), x, y}); // a wall
                break;
            case 1:
                segs.push_back({x, y, x + between(1, 4), y + between(-300, 300)}); // steep
                break;
            case 2:
                segs.push_back({x, y, x, y}); // a point
                break;
            case 3: // a floor a few px above another
                segs.push_back({x, y, x + 100, y});
                segs.push_back({x + between(-20, 20), y - between(0, 9), x + 120, y});
                break;
            default:
                segs.push_back({x, y, x + between(-200, 200), y + between(-60, 60)});
                break;
            }
        }
        const int32_t viewX = level % 3 == 0 ? between(-300, 300) : 0;
        for (const bool frozen : {false, true}) {
            CEngine engines[2];
            for (CEngine& e : engines) {
                test::AddSegs(e, segs);
                if (level % 10 == 0 && e.LineCount > 0) {
                    // A vertical line whose wall flag went stale.
                    CLine& l = *e.GetLine(0);
                    l.X2 = l.X1;
                    l.Y2 = l.Y1 + 40;
                }
                pellory::ConfigureEngine(e);
                e.ViewX = viewX;
                e.ViewY = 0;
                if (frozen) {
                    e.FreezeLines();
                }
            }
            for (int p = 0; p < 80; ++p) {
                const test::Seg& s = segs[static_cast<std::size_t>(
                    between(0, static_cast<int32_t>(segs.size()) - 1))];
                // On, just above or below a line (its ends included), or anywhere.
                int32_t x = p % 4 == 0   ? between(-50, 750)
                            : p % 4 == 1 ? s.X1
                                         : between(std::min(s.X1, s.X2), std::max(s.X1, s.X2));
                int32_t y = p % 4 == 0 ? between(-50, 550) : s.Y1 + between(-12, 12);
                if (p % 4 == 3 && s.X2 != s.X1) {
                    y = s.Y1 + (s.Y2 - s.Y1) * (x - s.X1) / (s.X2 - s.X1) + between(-10, 10);
                }
                const uint8_t direction = p % 3 == 0   ? CEngine::DirLeft
                                          : p % 3 == 1 ? CEngine::DirRight
                                                       : CEngine::DirNone;
                for (int way = 0; way < 2; ++way) {
                    UseEngineShortcuts(way == 1);
                    CEngine& e = engines[way];
                    e.Direction = direction;
                    e.ProbeOffset = 12;
                    e.Probe(x, y);
                }
                ++probes;
                stood += engines[0].OnGround ? 1 : 0;
                ASSERT_EQ(ProbeFields(engines[1]), ProbeFields(engines[0]))
                    << "level " << level << (frozen ? ", frozen" : "") << ", probe at (" << x
                    << ", " << y << ")";
            }
        }
    }
    EXPECT_GT(stood, probes / 10); // many probes land in the ground window
}

} // namespace
