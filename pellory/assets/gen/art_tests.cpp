// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the committed pictures against what the game and the level rely on: file
// format, sizes, key colours, the tiles' surface geometry and joins, the walker's foot
// point, and the exact burst dots.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> px;
    Rgb at(int x, int y) const { return px[std::size_t(y) * std::size_t(w) + std::size_t(x)]; }
};

std::uint32_t le(const std::vector<unsigned char>& d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | d[at + std::size_t(i)];
    }
    return v;
}

// Reads one committed BMP, insisting on the exact storage the sheets use.
Picture load(const std::string& name) {
    std::ifstream f(std::string(PELLORY_ART_DIR) + "/" + name, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)),
                                 std::istreambuf_iterator<char>());
    Picture p;
    EXPECT_GE(d.size(), 54U) << name;
    if (d.size() < 54) {
        return p;
    }
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    EXPECT_EQ(le(d, 2, 4), d.size()) << name;
    EXPECT_EQ(le(d, 10, 4), 54U) << name;
    EXPECT_EQ(le(d, 14, 4), 40U) << name << ": BITMAPINFOHEADER";
    const auto w = std::int32_t(le(d, 18, 4));
    const auto h = std::int32_t(le(d, 22, 4));
    EXPECT_GT(h, 0) << name << ": rows bottom-up";
    EXPECT_EQ(le(d, 26, 2), 1U);
    EXPECT_EQ(le(d, 28, 2), 24U) << name;
    EXPECT_EQ(le(d, 30, 4), 0U) << name << ": uncompressed";
    EXPECT_EQ(le(d, 46, 4), 0U) << name << ": no colour table";
    const std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
    EXPECT_EQ(d.size(), 54 + stride * std::size_t(h)) << name;
    if (w <= 0 || h <= 0 || d.size() != 54 + stride * std::size_t(h)) {
        return p;
    }
    p.w = w;
    p.h = h;
    p.px.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const std::size_t row = 54 + stride * std::size_t(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const std::size_t o = row + std::size_t(x) * 3;
            p.px[std::size_t(y) * std::size_t(w) + std::size_t(x)] = {d[o + 2], d[o + 1], d[o]};
        }
    }
    return p;
}

int rgb565(Rgb c) {
    return ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3);
}

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb GroundKey{12, 0, 255};
constexpr Rgb BlockKey{255, 0, 246};
constexpr Rgb CapsuleKey{230, 31, 214};
constexpr Rgb BarKey{223, 12, 201};

struct SheetSpec {
    const char* file;
    int w, h;
    std::optional<Rgb> key;
};

const SheetSpec Sheets[] = {
    {"bspr00.bmp", 720, 97, Black},       {"pspr00.bmp", 32, 64, GroundKey},
    {"pspr01.bmp", 32, 64, GroundKey},    {"pspr02.bmp", 32, 64, GroundKey},
    {"pspr03.bmp", 32, 64, GroundKey},    {"pspr04.bmp", 32, 64, GroundKey},
    {"pspr05.bmp", 32, 64, GroundKey},    {"pspr06.bmp", 32, 64, GroundKey},
    {"pspr07.bmp", 32, 64, GroundKey},    {"pspr08.bmp", 32, 64, GroundKey},
    {"pspr09.bmp", 32, 64, GroundKey},    {"pspr10.bmp", 32, 64, GroundKey},
    {"pspr11.bmp", 32, 64, GroundKey},    {"pspr12.bmp", 32, 64, GroundKey},
    {"pspr13.bmp", 32, 64, GroundKey},    {"pspr14.bmp", 32, 64, GroundKey},
    {"pspr15.bmp", 32, 64, GroundKey},    {"pspr16.bmp", 32, 64, BlockKey},
    {"pspr17.bmp", 32, 32, std::nullopt}, {"pspr18.bmp", 32, 32, std::nullopt},
    {"pspr19.bmp", 32, 64, BlockKey},     {"pspr20.bmp", 96, 32, CapsuleKey},
    {"pspr21.bmp", 24, 24, BarKey},       {"pspr22.bmp", 24, 24, std::nullopt},
    {"pspr23.bmp", 24, 48, BarKey},       {"pspr24.bmp", 24, 48, BarKey},
    {"pspr25.bmp", 24, 24, BarKey},       {"tspr00.bmp", 168, 24, Black},
    {"tspr01.bmp", 192, 24, Black},       {"tspr02.bmp", 5, 5, White},
    {"tspr03.bmp", 5, 5, White},          {"tspr04.bmp", 5, 5, White},
    {"tspr05.bmp", 5, 5, White},          {"jspr00.bmp", 64, 64, BlockKey},
    {"jspr01.bmp", 32, 48, BlockKey},     {"jspr02.bmp", 128, 128, std::nullopt},
    {"jspr03.bmp", 32, 16, BlockKey},
};

// At 16 bits an art pixel that reduces to the key's value would vanish; near-black
// pixels of the black-keyed sheets in particular.
TEST(ArtTest, EverySheetHasItsSizeAndNoArtCollapsesOntoTheKey) {
    for (const SheetSpec& s : Sheets) {
        SCOPED_TRACE(s.file);
        Picture p = load(s.file);
        ASSERT_EQ(p.w, s.w);
        ASSERT_EQ(p.h, s.h);
        if (!s.key) {
            continue;
        }
        int keyed = 0, clashes = 0;
        for (const Rgb& c : p.px) {
            if (c == *s.key) {
                ++keyed;
            } else if (rgb565(c) == rgb565(*s.key) ||
                       std::max({std::abs(c.r - s.key->r), std::abs(c.g - s.key->g),
                                 std::abs(c.b - s.key->b)}) < 24) {
                ++clashes;
            }
        }
        EXPECT_EQ(clashes, 0);
        // flat floors fill their whole picture; every other transparent one shows some key
        if (std::string(s.file) != "pspr00.bmp" && std::string(s.file) != "pspr01.bmp") {
            EXPECT_GT(keyed, 0) << "a transparent picture needs some key colour";
        }
    }
}

bool isGreen(Rgb c) {
    return c.g > c.r + 20 && c.g > c.b + 20;
}
bool isEarth(Rgb c) {
    return c.r > c.g + 20 && c.g > c.b;
}

struct GroundSpec {
    int index;
    int left, right; // surface rows at column 0 and column 31
};

// Surface rows from the tile catalogue.
const GroundSpec Ground[] = {
    {0, 0, 0},  {1, 0, 0},  {2, 16, 0},  {3, 0, 16},  {4, 32, 0}, {5, 0, 32},
    {6, 0, 0},  {7, 0, 0},  {8, 24, 0},  {9, 12, 0},  {10, 6, 0}, {11, 2, 0},
    {12, 0, 2}, {13, 0, 6}, {14, 0, 12}, {15, 0, 24},
};

std::string tileFile(int index) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "pspr%02d.bmp", index);
    return buf;
}

// The walkable surface of tile S<n> runs straight from its left row to its right row:
// nothing more than two pixels above it (tiny blades), grass just below, earth deeper,
// solid down to row 63. Rounded end pieces are checked away from their rounding.
TEST(ArtTest, GroundTilesFollowTheirSurfaceLine) {
    for (const GroundSpec& g : Ground) {
        SCOPED_TRACE(tileFile(g.index));
        Picture p = load(tileFile(g.index));
        ASSERT_EQ(p.w, 32);
        for (int x = 0; x < 32; ++x) {
            if ((g.index == 6 && x < 12) || (g.index == 7 && x > 19)) {
                continue;
            }
            SCOPED_TRACE("column " + std::to_string(x));
            const double e = g.left + (g.right - g.left) * (x + 0.5) / 32.0;
            const int top = int(std::lround(e));
            for (int y = 0; y < top - 2; ++y) {
                ASSERT_EQ(p.at(x, y), GroundKey) << "row " << y;
            }
            for (int y = top + 1; y < 64; ++y) {
                ASSERT_NE(p.at(x, y), GroundKey) << "row " << y;
            }
            // grass 6..8 rows thick (measured from the surface row), earth below it
            for (int y = top + 1; y <= top + 4; ++y) {
                // S2's flowers are the only non-green things in the grass
                const bool flower = g.index == 1 && p.at(x, y).r > 240;
                EXPECT_TRUE(isGreen(p.at(x, y)) || flower) << "grass at row " << y;
            }
            for (int y = top + 10; y < std::min(64, top + 14); ++y) {
                EXPECT_FALSE(isGreen(p.at(x, y))) << "earth at row " << y;
                EXPECT_GT(p.at(x, y).r, p.at(x, y).b) << "earth at row " << y;
            }
        }
    }
    // the end pieces show key colour beyond their rounding
    EXPECT_EQ(load(tileFile(6)).at(0, 0), GroundKey);
    EXPECT_EQ(load(tileFile(7)).at(31, 0), GroundKey);
}

int colourDistance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Neighbouring tiles meet without a seam: at equal depth below the surface the last
// column of one and the first column of the next have (nearly) the same colour.
TEST(ArtTest, GroundTilesJoinWithoutASeam) {
    const std::array<std::array<int, 2>, 12> joins{{
        {0, 0},
        {0, 1},
        {1, 0},
        {6, 0},
        {0, 7},
        {8, 9},
        {9, 10},
        {10, 11},
        {11, 12},
        {12, 13},
        {13, 14},
        {14, 15},
    }};
    for (const auto& j : joins) {
        SCOPED_TRACE(tileFile(j[0]) + " then " + tileFile(j[1]));
        const GroundSpec& a = Ground[j[0]];
        const GroundSpec& b = Ground[j[1]];
        Picture pa = load(tileFile(j[0]));
        Picture pb = load(tileFile(j[1]));
        ASSERT_EQ(pa.w, 32);
        ASSERT_EQ(pb.w, 32);
        // rows relative to each tile's own surface at the shared edge
        const int ya = a.right, yb = b.left;
        for (int d = 1; d < 28; ++d) {
            if (ya + d >= 64 || yb + d >= 64) {
                break;
            }
            // the surfaces meet within a fraction of a pixel, so allow a one-row shift
            int best = 999;
            for (int s = -1; s <= 1; ++s) {
                if (yb + d + s >= 0 && yb + d + s < 64) {
                    best = std::min(best, colourDistance(pa.at(31, ya + d), pb.at(0, yb + d + s)));
                }
            }
            // the first rows are the smoothed surface highlight, drawn at each tile's slope
            EXPECT_LE(best, d <= 2 ? 100 : 40) << "depth " << d;
        }
    }
}

TEST(ArtTest, BlocksAndGlossyPiecesHaveTheirFaces) {
    // W1 and W4: a block in rows 0..31 standing on grass whose surface is row 32
    for (int index : {16, 19}) {
        SCOPED_TRACE(tileFile(index));
        Picture p = load(tileFile(index));
        ASSERT_EQ(p.h, 64);
        for (int x = 0; x < 32; ++x) {
            for (int y = 4; y < 64; ++y) {
                ASSERT_NE(p.at(x, y), BlockKey) << x << ", " << y;
            }
            EXPECT_TRUE(isGreen(p.at(x, 34)));
            EXPECT_TRUE(isEarth(p.at(x, 48)));
            EXPECT_FALSE(isGreen(p.at(x, 16)));
        }
    }
    // l1: flat top at row 0 over the middle, rounded ends
    Picture capsule = load(tileFile(20));
    ASSERT_EQ(capsule.w, 96);
    for (int x = 16; x < 80; ++x) {
        EXPECT_NE(capsule.at(x, 0), CapsuleKey) << x;
        EXPECT_NE(capsule.at(x, 31), CapsuleKey) << x;
    }
    EXPECT_EQ(capsule.at(0, 0), CapsuleKey);
    EXPECT_EQ(capsule.at(95, 31), CapsuleKey);
    // n1 and n5: the bar fills rows 0..23 away from the rounded end
    Picture n1 = load(tileFile(21));
    Picture n5 = load(tileFile(25));
    ASSERT_EQ(n1.w, 24);
    ASSERT_EQ(n5.w, 24);
    for (int y = 0; y < 24; ++y) {
        EXPECT_NE(n1.at(23, y), BarKey);
        EXPECT_NE(n5.at(0, y), BarKey);
    }
    EXPECT_EQ(n1.at(0, 0), BarKey);
    EXPECT_EQ(n5.at(23, 0), BarKey);
    // n3 rises from row 24 to row 0, n4 falls; both 24 thick below the surface
    for (int index : {23, 24}) {
        SCOPED_TRACE(tileFile(index));
        Picture p = load(tileFile(index));
        ASSERT_EQ(p.h, 48);
        for (int x = 0; x < 24; ++x) {
            const double e = index == 23 ? 24 - (x + 0.5) : x + 0.5;
            const int top = int(std::lround(e));
            int first = 0;
            while (first < 48 && p.at(x, first) == BarKey) {
                ++first;
            }
            int last = 47;
            while (last >= 0 && p.at(x, last) == BarKey) {
                --last;
            }
            EXPECT_NEAR(first, top, 1) << "column " << x;
            EXPECT_NEAR(last - first + 1, 24, 1) << "column " << x;
        }
    }
}

// The walker's foot point is (36, 90) of each 72 x 97 pattern: the feet end on row 90,
// nothing lies below row 92, the figure is about 80 pixels tall with a blue head, and
// the standing patterns 0 and 5 have their feet around column 36.
TEST(ArtTest, WalkerStandsOnItsFootPoint) {
    Picture p = load("bspr00.bmp");
    ASSERT_EQ(p.w, 720);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE("pattern " + std::to_string(k));
        int top = 97, bottom = -1, footLeft = 72, footRight = -1, blue = 0;
        for (int y = 0; y < 97; ++y) {
            for (int x = 0; x < 72; ++x) {
                Rgb c = p.at(k * 72 + x, y);
                if (c == Black) {
                    continue;
                }
                EXPECT_GE(std::max({c.r, c.g, c.b}), 24) << "nearly black at " << x << ", " << y;
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                if (y == 90) {
                    footLeft = std::min(footLeft, x);
                    footRight = std::max(footRight, x);
                }
                if (y < 36 && c.b > c.r + 60) {
                    ++blue;
                }
            }
        }
        EXPECT_EQ(bottom, 90);
        EXPECT_NEAR(90 - top, 80, 4);
        EXPECT_GT(blue, 150) << "the ball head";
        EXPECT_LE(footLeft, 36 + 6);
        EXPECT_GE(footRight, 36 - 6);
        if (k == 0 || k == 5) {
            EXPECT_LE(footLeft, 36);
            EXPECT_GE(footRight, 36);
            EXPECT_NEAR((footLeft + footRight) / 2.0, 36, 4);
        }
    }
}

// Each turning item shows a different picture in every pattern.
TEST(ArtTest, ItemSheetsTurnFromPatternToPattern) {
    for (auto [file, count] : {std::pair{"tspr00.bmp", 7}, std::pair{"tspr01.bmp", 8}}) {
        SCOPED_TRACE(file);
        Picture p = load(file);
        ASSERT_EQ(p.w, count * 24);
        for (int k = 0; k < count; ++k) {
            int art = 0, changed = 0;
            const int next = (k + 1) % count;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 24; ++x) {
                    Rgb c = p.at(k * 24 + x, y);
                    art += c == Black ? 0 : 1;
                    changed += c == p.at(next * 24 + x, y) ? 0 : 1;
                    if (c != Black) {
                        EXPECT_GE(std::max({c.r, c.g, c.b}), 24) << "nearly black";
                    }
                }
            }
            EXPECT_GT(art, 100) << "pattern " << k;
            EXPECT_GT(changed, 10) << "pattern " << k << " to " << next;
        }
    }
}

// The burst dots, pixel for pixel.
TEST(ArtTest, BurstDotsAreExact) {
    const Rgb dark{32, 194, 204}, light{97, 212, 219}, dot{28, 193, 203}, w = White;
    Picture round = load("tspr02.bmp");
    ASSERT_EQ(round.w, 5);
    EXPECT_EQ(round.at(2, 2), dark);
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {0, 4}, {4, 4}}) {
        EXPECT_EQ(round.at(x, y), White);
    }
    for (auto [x, y] : {std::pair{1, 0}, {3, 0}, {0, 1}, {4, 1}, {0, 3}, {4, 3}, {1, 4}, {3, 4}}) {
        EXPECT_EQ(round.at(x, y), light);
    }
    // darkest in the middle, lighter outwards, every pixel between the two colours
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            Rgb c = round.at(x, y);
            if (c == White) {
                continue;
            }
            EXPECT_TRUE(c.r >= dark.r && c.r <= light.r && c.g >= dark.g && c.g <= light.g);
            const int d2 = (x - 2) * (x - 2) + (y - 2) * (y - 2);
            if (d2 == 1) {
                EXPECT_GT(c.r, dark.r);
                EXPECT_LT(c.r, round.at(2 + (x - 2) * 2, 2 + (y - 2) * 2).r);
            }
        }
    }

    const std::array<std::array<Rgb, 5>, 5> plus{{{w, dot, w, w, w},
                                                  {dot, dot, dot, w, w},
                                                  {w, dot, w, w, w},
                                                  {w, w, w, w, w},
                                                  {w, w, w, w, w}}};
    const std::array<std::array<Rgb, 5>, 5> small{{{dot, dot, w, w, w},
                                                   {dot, dot, w, w, w},
                                                   {w, w, w, w, w},
                                                   {w, w, w, w, w},
                                                   {w, w, w, w, w}}};
    const std::array<std::array<Rgb, 5>, 5> square{{{dot, dot, dot, w, w},
                                                    {dot, dot, dot, w, w},
                                                    {dot, dot, dot, w, w},
                                                    {w, w, w, w, w},
                                                    {w, w, w, w, w}}};
    for (auto [file, want] :
         {std::pair{"tspr03.bmp", plus}, {"tspr04.bmp", small}, {"tspr05.bmp", square}}) {
        SCOPED_TRACE(file);
        Picture p = load(file);
        ASSERT_EQ(p.w, 5);
        ASSERT_EQ(p.h, 5);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(p.at(x, y), want[std::size_t(y)][std::size_t(x)]) << x << ", " << y;
            }
        }
    }
}

} // namespace
