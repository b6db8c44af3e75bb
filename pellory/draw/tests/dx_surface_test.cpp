// SPDX-License-Identifier: GPL-3.0-or-later
// The back buffer and image lists on real RGB565 surfaces.
#include "bmp_builder.h"
#include "dxsurface.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace dx;
using dxtest::MakeBmp;

namespace {

constexpr TColor Magenta = RGB(255, 0, 246); // a tile's key colour
constexpr TColor Gold = RGB(200, 160, 40);
constexpr TColor Backdrop = RGB(0, 0, 255);

// A 32 x 32 picture: gold, with a 10 x 10 block of the key colour at (4, 4).
std::vector<std::uint8_t> BlockWithKeyHole() {
    return MakeBmp(32, 32, [](int x, int y) {
        return (x >= 4 && x < 14 && y >= 4 && y < 14) ? Magenta : Gold;
    });
}

// A picture of `count` patterns in `rows` rows; pattern n is filled with colour n+1 (grey levels).
TColor PatternColour(int n) {
    return RGB(10 * (n + 1), 10 * (n + 1), 10 * (n + 1));
}

std::vector<std::uint8_t> PatternSheet(int pw, int ph, int columns, int rows) {
    return MakeBmp(pw * columns, ph * rows,
                   [=](int x, int y) { return PatternColour((y / ph) * columns + x / pw); });
}

} // namespace

TEST(Surface, BackBufferIsRgb565AndFillSetsEveryPixel) {
    TDirectDrawSurface s(640, 480);
    ASSERT_EQ(s.Width(), 640);
    ASSERT_EQ(s.Height(), 480);
    s.Fill(TDirectDrawSurface::ColorMatch(RGB(255, 0, 0)));
    EXPECT_EQ(s.Pixel(0, 0), 0xF800);
    EXPECT_EQ(s.Pixel(639, 479), 0xF800);
    s.Fill(0);
    EXPECT_EQ(s.Pixel(320, 240), 0);
    EXPECT_EQ(ColorTo565(RGB(12, 0, 255)), 0x081F);
    EXPECT_EQ(ColorTo565(RGB(8, 3, 250)), 0x081F); // neighbours collapse at 16 bits
}

// An opaque item (like "W2") covers what lies beneath, key colour or not; a
// transparent one (like "W1") leaves its key pixels undrawn. The key is
// compared at 16 bits, so a colour that collapses onto it is transparent too.
TEST(ImageList, KeyColourBlitsAt16Bits) {
    TDirectDrawSurface s(640, 480);
    const std::uint16_t backdrop = ColorTo565(Backdrop);
    const std::uint16_t gold = ColorTo565(Gold);
    const std::uint16_t magenta = ColorTo565(Magenta);

    TDXImageList list;
    auto& opaque = list.Items.Add();
    opaque.LoadFromMemory(BlockWithKeyHole());
    opaque.Transparent = false;
    opaque.TransparentColor = Magenta;
    auto& keyed = list.Items.Add();
    keyed.LoadFromMemory(BlockWithKeyHole());
    keyed.Transparent = true;
    keyed.TransparentColor = Magenta;
    auto& nearKey = list.Items.Add();
    nearKey.LoadFromMemory(MakeBmp(4, 4, [](int, int) { return RGB(250, 2, 244); }));
    nearKey.Transparent = true;
    nearKey.TransparentColor = Magenta;

    s.Fill(backdrop);
    opaque.Draw(s, 100, 100, 0);
    keyed.Draw(s, 200, 100, 0);
    nearKey.Draw(s, 300, 100, 0);

    EXPECT_EQ(s.Pixel(100, 100), gold);
    EXPECT_EQ(s.Pixel(105, 105), magenta) << "opaque item must draw its key pixels";
    EXPECT_EQ(s.Pixel(200, 100), gold);
    EXPECT_EQ(s.Pixel(205, 105), backdrop) << "key pixels must stay undrawn";
    EXPECT_EQ(s.Pixel(213, 113), backdrop);
    EXPECT_EQ(s.Pixel(214, 114), gold);
    EXPECT_EQ(s.Pixel(231, 131), gold);
    EXPECT_EQ(s.Pixel(232, 132), backdrop) << "nothing beyond the picture";
    EXPECT_EQ(s.Pixel(301, 101), backdrop) << "a colour equal to the key at 16 bits is transparent";
}

// Drawing works from data derived once (pattern origins, opaque runs); a
// property changed between draws must still take effect at once.
TEST(ImageList, PropertyChangesBetweenDrawsTakeEffect) {
    TDirectDrawSurface s(640, 480);
    const std::uint16_t backdrop = ColorTo565(Backdrop);
    TPictureCollectionItem item;
    item.LoadFromMemory(BlockWithKeyHole());
    item.Transparent = true;
    item.TransparentColor = Magenta;
    s.Fill(backdrop);
    item.Draw(s, 0, 0, 0);
    EXPECT_EQ(s.Pixel(5, 5), backdrop);

    item.TransparentColor = Gold; // now the block is the hole and the square is drawn
    s.Fill(backdrop);
    item.Draw(s, 0, 0, 0);
    EXPECT_EQ(s.Pixel(0, 0), backdrop);
    EXPECT_EQ(s.Pixel(5, 5), ColorTo565(Magenta));

    item.Transparent = false;
    item.Draw(s, 0, 0, 0);
    EXPECT_EQ(s.Pixel(0, 0), ColorTo565(Gold));

    item.PatternWidth = 16; // two patterns side by side
    EXPECT_EQ(item.PatternCount(), 2);
    s.Fill(backdrop);
    item.Draw(s, 100, 0, 1);
    EXPECT_EQ(s.Pixel(100, 0), ColorTo565(Gold));
    EXPECT_EQ(s.Pixel(116, 0), backdrop);

    item.LoadFromMemory(MakeBmp(16, 8, [](int, int) { return clWhite; }));
    EXPECT_EQ(item.PatternCount(), 1);
    EXPECT_EQ(item.Height(), 8);
}

TEST(ImageList, PatternsNumberLeftToRightThenTopToBottom) {
    TDirectDrawSurface s(640, 480);
    TPictureCollectionItem item;
    item.LoadFromMemory(PatternSheet(8, 6, 3, 2));
    item.PatternWidth = 8;
    item.PatternHeight = 6;
    item.Transparent = false;
    ASSERT_EQ(item.PatternCount(), 6);
    EXPECT_EQ(item.Width(), 8);
    EXPECT_EQ(item.Height(), 6);
    EXPECT_EQ(item.PatternRect(4), (TRect{8, 6, 16, 12}));
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        s.Fill(0);
        item.Draw(s, 10, 10, n);
        EXPECT_EQ(s.Pixel(10, 10), ColorTo565(PatternColour(n)));
        EXPECT_EQ(s.Pixel(17, 15), ColorTo565(PatternColour(n)));
        EXPECT_EQ(s.Pixel(18, 10), 0);
        EXPECT_EQ(s.Pixel(10, 16), 0);
    }

    // Pattern size 0 means the whole picture: one pattern.
    TPictureCollectionItem whole;
    whole.LoadFromMemory(PatternSheet(8, 6, 3, 2));
    EXPECT_EQ(whole.PatternCount(), 1);
    EXPECT_EQ(whole.Width(), 24);
    EXPECT_EQ(whole.Height(), 12);
}

TEST(ImageList, IndexOutsideThePatternsDrawsNothing) {
    TDirectDrawSurface s(640, 480);
    TPictureCollectionItem item;
    item.LoadFromMemory(PatternSheet(24, 24, 7, 1));
    item.PatternWidth = 24;
    item.PatternHeight = 24;
    item.Transparent = false;
    ASSERT_EQ(item.PatternCount(), 7);
    for (int n : {-1, 7, 8, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        s.Fill(0xFFFF);
        item.Draw(s, 0, 0, n);
        EXPECT_EQ(s.Pixel(0, 0), 0xFFFF);
        EXPECT_EQ(s.Pixel(23, 23), 0xFFFF);
    }
    // Without a picture there is nothing to draw.
    TPictureCollectionItem empty;
    EXPECT_EQ(empty.PatternCount(), 0);
    empty.Draw(s, 0, 0, 0);
    EXPECT_EQ(s.Pixel(0, 0), 0xFFFF);
}

TEST(ImageList, DrawingClipsAtTheEdgesAndSurvivesExtremeCoordinates) {
    TDirectDrawSurface s(640, 480);
    TPictureCollectionItem item;
    item.LoadFromMemory(MakeBmp(4, 4, [](int x, int y) { return RGB(x * 60, y * 60, 0); }));
    item.Transparent = false;
    s.Fill(0);
    item.Draw(s, -3, -2, 0);
    EXPECT_EQ(s.Pixel(0, 0), ColorTo565(RGB(180, 120, 0)));
    EXPECT_EQ(s.Pixel(1, 0), 0);
    item.Draw(s, 638, 478, 0);
    EXPECT_EQ(s.Pixel(639, 479), ColorTo565(RGB(60, 60, 0)));
    const int extremes[] = {INT_MIN, INT_MIN + 1, -5, 640, 700, INT_MAX - 2, INT_MAX};
    for (int x : extremes) {
        for (int y : extremes) {
            item.Draw(s, x, y, 0); // nothing to check but that it stays inside
        }
    }
    EXPECT_EQ(s.Pixel(639, 479), ColorTo565(RGB(60, 60, 0)));
}

// A keyed picture writes exactly its opaque pixels and leaves every other
// one as it was, wherever it lands: wholly inside (up to 8 wide by one masked
// 8-pixel write a row, whose padding must come back unchanged; wider, run by
// run in moves that overlap), at the last place a block fits, one pixel past
// it, and clipped at every edge. Widths around the block and a move's size
// and beyond, against a surface whose every pixel differs; opaque runs of 1 and 2 pixels, and rows
// whose runs are 2, 3, 5, 8, 9 and 17 long (every way a run is copied), ending at the right edge.
TEST(ImageList, KeyedDrawingWritesOnlyTheOpaquePixelsAnywhere) {
    TDirectDrawSurface s(640, 480);
    auto background = [](int x, int y) { return static_cast<std::uint16_t>(x * 7 + y * 641 + 1); };
    using Opaque = bool (*)(int, int);
    const Opaque shapes[] = {
        [](int x, int y) { return (x + y) % 3 != 0; },
        [](int x, int y) {
            constexpr int Period[] = {3, 4, 6, 9, 10, 18};
            return x % Period[y] != 0;
        },
    };
    for (const Opaque opaque : shapes) {
        for (int w : {5, 8, 9, 24, 32, 33, 57}) {
            TPictureCollectionItem item;
            // The key is white.
            item.LoadFromMemory(MakeBmp(w, 6, [&](int x, int y) {
                return opaque(x, y) ? RGB(8 * x, 40 * y, 200) : clWhite;
            }));
            item.TransparentColor = clWhite;
            const int fits = 640 - (w + 7) / 8 * 8;
            const std::pair<int, int> places[] = {
                {0, 0},   {100, 50},  {fits, 474},       {fits + 1, 10},
                {-2, -3}, {637, 477}, {640 - w, 480 - 6}};
            for (const auto& [px, py] : places) {
                SCOPED_TRACE(std::to_string(w) + " wide at " + std::to_string(px) + "," +
                             std::to_string(py));
                for (int y = 0; y < 480; ++y) {
                    for (int x = 0; x < 640; ++x) {
                        s.Pixels()[y * s.Pitch() / 2 + x] = background(x, y);
                    }
                }
                item.Draw(s, px, py, 0);
                int wrong = 0;
                for (int y = 0; y < 480; ++y) {
                    for (int x = 0; x < 640; ++x) {
                        const int u = x - px;
                        const int v = y - py;
                        std::uint16_t expected = background(x, y);
                        if (u >= 0 && v >= 0 && u < w && v < 6 && opaque(u, v)) {
                            expected = ColorTo565(RGB(8 * u, 40 * v, 200));
                        }
                        wrong += s.Pixel(x, y) != expected;
                    }
                }
                EXPECT_EQ(wrong, 0);
            }
        }
    }
}

TEST(ImageList, UnreadablePicturesRaiseErrors) {
    TPictureCollectionItem item;
    const std::vector<std::uint8_t> junk = {'B', 'M', 1, 2, 3};
    EXPECT_THROW(item.LoadFromMemory(junk), EDXError);
    auto bmp = MakeBmp(16, 16, [](int, int) { return clWhite; });
    bmp.resize(bmp.size() / 2); // truncated pixel rows
    EXPECT_THROW(item.LoadFromMemory(bmp), EDXError);
    EXPECT_THROW(item.LoadFromFile("/nonexistent/picture.bmp"), EDXError);
    EXPECT_FALSE(item.HasPicture());

    TPictureCollection items;
    items.Add().Name = "S1";
    EXPECT_EQ(items.Find("S1"), &items[0]);
    EXPECT_EQ(items.Find("S2"), nullptr);
    EXPECT_THROW(items[1], std::out_of_range);
    EXPECT_THROW(items[-1], std::out_of_range);
}

// Pixels lent by the platform (a locked texture) hold the picture while the
// surface draws there, and the picture comes back to the surface's own
// buffer when they are handed back.
TEST(Surface, LentPixelsTakeThePictureAndGiveItBack) {
    TDirectDrawSurface s(5, 3);
    s.Fill(0x1234);
    std::vector<std::uint16_t> lent(8 * 3, 0xFFFF); // a wider pitch: 16 bytes a row
    s.LendPixels(lent.data(), 16);
    EXPECT_TRUE(s.PixelsLent());
    EXPECT_EQ(s.Pixels(), lent.data());
    EXPECT_EQ(lent[8 + 4], 0x1234) << "the picture moved in";
    EXPECT_EQ(lent[8 + 5], 0xFFFF) << "nothing written past a row";
    s.Fill(0x00F0);
    EXPECT_EQ(lent[2 * 8], 0x00F0);
    s.LendPixels(lent.data(), 16); // the same memory again: nothing to copy
    s.ReturnPixels();
    EXPECT_FALSE(s.PixelsLent());
    EXPECT_EQ(s.Pixel(4, 2), 0x00F0);
    EXPECT_THROW(s.LendPixels(lent.data(), 8), EDXError) << "a pitch narrower than a row";
    EXPECT_THROW(TDirectDrawSurface(-1, 4), EDXError);
}
