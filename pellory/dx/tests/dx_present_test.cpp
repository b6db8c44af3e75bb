// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's surface component: where the picture goes in the output,
// and text drawn by the font library on the back buffer.
#include "bmp_builder.h"
#include "dxdraws.h"
#include "pixel_widen.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace dx;

namespace {

constexpr TColor Backdrop = RGB(0, 0, 255);

} // namespace

// On a 32-bit window the present widens the frame itself: every RGB565
// value, in the eight-pixel loop and in a row's tail, with rows that start
// on 16 bytes and rows that do not, must come out as SDL's own blit makes it.
TEST(Presentation, FramesAreWidenedAsSdlWidensThem) {
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        // 65536 values as 13 rows of 5041 (a tail of 1 after the blocks of 8).
        constexpr int W = 5041, H = 13;
        SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
        SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, format);
        ASSERT_TRUE(all != nullptr && wide != nullptr);
        for (int i = 0; i < W * H; ++i) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(all->pixels) +
                                                         (i / W) * all->pitch);
            row[i % W] = static_cast<std::uint16_t>(i & 0xFFFF);
        }
        SDL_SetSurfaceBlendMode(all, SDL_BLENDMODE_NONE);
        ASSERT_EQ(SDL_BlitSurface(all, nullptr, wide, nullptr), 0);
        const std::uint32_t top = *static_cast<const std::uint32_t*>(wide->pixels) & 0xFF000000u;
        std::vector<std::uint32_t> ours(static_cast<std::size_t>(W) * H + 4);
        for (std::size_t shift : {0, 1}) { // rows aligned to 16 bytes, or not
            Widen565Rows(static_cast<const std::uint16_t*>(all->pixels), all->pitch,
                         ours.data() + shift, W * 4, W, H, top);
            int differ = 0;
            for (int i = 0; i < W * H; ++i) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(wide->pixels) + (i / W) * wide->pitch);
                differ += row[i % W] != ours[static_cast<std::size_t>(i) + shift] ? 1 : 0;
            }
            EXPECT_EQ(differ, 0) << "shift " << shift;
        }
        SDL_FreeSurface(all);
        SDL_FreeSurface(wide);
    }
}

// The drawing layer reads BMP files itself; SDL's reader and its conversion
// to RGB565 are the reference it must match pixel for pixel.
TEST(Pictures, DecodedAsSdlDecodesAndConverts) {
    auto colour = [](int x, int y) {
        return RGB((x * 37 + y * 11) & 0xFF, (x * 5 + y * 59) & 0xFF, (x * y * 13 + 7) & 0xFF);
    };
    auto fewColours = [](int x, int y) {
        return RGB(60 * ((x + y) % 4), 255 - 17 * (x % 5), 3 * y);
    };
    struct Case {
        int bits;
        bool topDown;
    } cases[] = {{24, false}, {24, true}, {32, false}, {8, false}, {4, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " top-down" : " bottom-up"));
        const auto bytes =
            dxtest::MakeBmpOf(19, 11, c.bits, c.topDown,
                              c.bits == 1   ? std::function<TColor(int, int)>([](int x, int) {
                                  return x % 3 ? clWhite : Backdrop;
                              })
                              : c.bits <= 8 ? std::function<TColor(int, int)>(fewColours)
                                            : std::function<TColor(int, int)>(colour));
        SDL_Surface* loaded =
            SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        ASSERT_NE(loaded, nullptr) << SDL_GetError();
        SDL_Surface* sdl = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(sdl, nullptr);
        TPictureCollectionItem item;
        item.LoadFromMemory(bytes);
        ASSERT_EQ(item.PictureWidth(), sdl->w);
        ASSERT_EQ(item.PictureHeight(), sdl->h);
        int differ = 0;
        for (int y = 0; y < sdl->h; ++y) {
            const auto* row = reinterpret_cast<const std::uint16_t*>(
                static_cast<const std::uint8_t*>(sdl->pixels) + y * sdl->pitch);
            for (int x = 0; x < sdl->w; ++x) {
                differ += item.PicturePixel(x, y) != row[x] ? 1 : 0;
            }
        }
        SDL_FreeSurface(sdl);
        EXPECT_EQ(differ, 0);
    }
}

TEST(Presentation, FitRectKeepsTheRatioAndCentres) {
    struct Case {
        int w, h;
        TRect expected;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},       // exact
        {1280, 960, {0, 0, 1280, 960}},     // double
        {1920, 1080, {240, 0, 1680, 1080}}, // wide desktop: bars left and right
        {800, 1000, {0, 200, 800, 800}},    // tall window: bars above and below
        {641, 480, {0, 0, 640, 480}},       // odd extra pixel stays on the right
        {0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(FitRect(c.w, c.h, 640, 480), c.expected);
    }
}

// The text display: bold red 12 pt text with a clear brush, top-left corner at
// the given point, nothing drawn outside its box, background kept.
TEST(Canvas, TextIsDrawnInRedAtItsPoint) {
    if (FindFontFiles().Regular.empty()) {
        GTEST_SKIP() << "no TrueType font installed";
    }
    TDXDraw draw;
    auto& s = draw.Surface();
    const std::uint16_t blue = ColorTo565(Backdrop);
    s.Fill(blue);
    TCanvas& canvas = s.Canvas();
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clRed;
    canvas.Font.Size = 12;
    canvas.Font.Style = canvas.Font.Style + fsBold;
    canvas.TextOut(10, 20, "FPS: 60");
    int w = 0;
    int h = 0;
    canvas.TextExtent("FPS: 60", w, h);
    canvas.Release();
    EXPECT_FALSE(canvas.Held());
    // 12 pt at 96 dpi: a line of about 19 pixels.
    EXPECT_GE(h, 17);
    EXPECT_LE(h, 22);

    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1, red = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint16_t p = s.Pixel(x, y);
            if (p == blue) {
                continue;
            }
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
            red += p == 0xF800 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 50) << "bold strokes have solid red pixels";
    EXPECT_GE(minX, 10);
    EXPECT_LE(minX, 13);
    EXPECT_GE(minY, 20);
    EXPECT_LE(minY, 26) << "cap height starts a few pixels below the line's top";
    EXPECT_LT(maxX, 10 + w);
    EXPECT_LT(maxY, 20 + h);
    EXPECT_EQ(s.Pixel(5, 5), blue);

    // A solid brush paints the text's box first.
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clWhite;
    canvas.TextOut(300, 300, "A: 0");
    EXPECT_EQ(s.Pixel(300, 300), 0xFFFF);
}
