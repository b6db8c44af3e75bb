// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of composing one 640x480 RGB565 frame of the game on the platform
// layer (fill, 30 tiles, 151 item sprites, 9211 burst dots, the text display),
// set against the memory floor: a memset of the back buffer plus a memcpy of
// every byte the frame's pictures write. Also compares the ways to blit with a
// key colour: the layer's own loop (picture by picture, and the point loop the
// burst dots take) and SDL_BlitSurface with a colour key.
//
// Build in Release and run build/dx-bench/bench/bench_dx.
#include "dxdraws.h"
#include "dxsprite.h"
#include "pixel_widen.h"
#include "sheets.h"

#include "ratio_reporter.h"
#include <SDL.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace dx;

namespace {

constexpr int Tiles = 30;
constexpr int Items = 151;
constexpr int DotsPerItem = 61;
constexpr int Dots = Items * DotsPerItem; // 9211

// Deterministic positions spread over the screen.
struct Lcg {
    std::uint32_t s = 12345;
    int Next(int n) {
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n));
    }
};

struct Tile {
    int index, x, y;
};

// The frame's ingredients, made once.
struct Scene {
    TDXDraw draw;
    TDXImageList pspr{&draw};
    TDXImageList tspr{&draw};
    TDXSpriteEngine engine{&draw};
    std::vector<Tile> tiles;
    std::vector<TImageSprite*> items;
    std::vector<TImageSprite*> dots;
    std::size_t pictureBytes = 0; // bytes the pictures of one frame write (clipped areas)

    Scene() {
        pellory::LoadPSpr(pspr);
        pellory::LoadTSpr(tspr);
        Lcg rng;
        for (int i = 0; i < Tiles; ++i) {
            tiles.push_back({rng.Next(26), rng.Next(640 - 32), rng.Next(480 - 64)});
        }
        for (int i = 0; i < Items; ++i) {
            auto* s = CreateSprite<TImageSprite>(engine.Engine());
            const int kind = i % 2;
            s->Image = &tspr.Items[kind];
            s->Width = 24;
            s->Height = 24;
            s->X = rng.Next(640 - 24);
            s->Y = rng.Next(480 - 24);
            s->AnimPos = rng.Next(kind == 0 ? 7 : 8);
            items.push_back(s);
        }
        CreateSprite<TImageSprite>(engine.Engine()); // the player's place in the list
        for (int i = 0; i < Dots; ++i) {
            auto* s = CreateSprite<TImageSprite>(engine.Engine());
            s->Image = &tspr.Items[2 + rng.Next(3)];
            s->Z = rng.Next(2) - 2;
            s->X = 1 + rng.Next(638);
            s->Y = 1 + rng.Next(478);
            dots.push_back(s);
        }
        ComposeFrame(); // warms the text cache
        for (const Tile& t : tiles) {
            pictureBytes += Area(pspr.Items[t.index], t.x, t.y);
        }
        for (auto* s : items) {
            pictureBytes += Area(*s->Image, static_cast<int>(s->X), static_cast<int>(s->Y));
        }
        for (auto* s : dots) {
            pictureBytes += Area(*s->Image, static_cast<int>(s->X) - 2, static_cast<int>(s->Y) - 2);
        }
        int w = 0, h = 0;
        for (const char* line : {"FPS: 60", "S: 0", "H: 0", "A: 0"}) {
            draw.Surface().Canvas().TextExtent(line, w, h);
            pictureBytes += static_cast<std::size_t>(w) * h * 2;
        }
        draw.Surface().Canvas().Release();
    }

    static std::size_t Area(const TPictureCollectionItem& item, int x, int y) {
        const int l = std::max(x, 0), t = std::max(y, 0);
        const int r = std::min(x + item.Width(), 640), b = std::min(y + item.Height(), 480);
        return r > l && b > t ? static_cast<std::size_t>(r - l) * (b - t) * 2 : 0;
    }

    // The drawing part of the game's frame, in its order.
    void ComposeFrame() {
        TDirectDrawSurface& surface = draw.Surface();
        surface.Fill(0);
        engine.Draw();
        for (const Tile& t : tiles) {
            pspr.Items[t.index].Draw(surface, t.x, t.y, 0);
        }
        TCanvas& canvas = surface.Canvas();
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = clRed;
        canvas.Font.Size = 12;
        canvas.Font.Style = TFontStyles{fsBold};
        canvas.TextOut(10, 0, "FPS: 60");
        canvas.TextOut(10, 20, "S: 0");
        canvas.TextOut(10, 35, "H: 0");
        canvas.TextOut(10, 50, "A: 0");
        canvas.Release();
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void BM_ComposeFrame(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.ComposeFrame();
        benchmark::DoNotOptimize(scene.draw.Surface().Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = scene.engine.Engine()->AllCount();
    state.counters["picture_bytes"] = static_cast<double>(scene.pictureBytes);
}
BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);

// The floor: clear the back buffer, then copy as many bytes as the pictures write.
void BM_MemoryFloor(benchmark::State& state) {
    Scene& scene = TheScene();
    const std::size_t backBytes = 640 * 480 * 2;
    std::vector<std::uint8_t> back(backBytes);
    std::vector<std::uint8_t> src(scene.pictureBytes, 0x5A);
    std::vector<std::uint8_t> dst(scene.pictureBytes);
    for (auto _ : state) {
        std::memset(back.data(), 0, backBytes);
        std::memcpy(dst.data(), src.data(), scene.pictureBytes);
        benchmark::DoNotOptimize(back.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(backBytes + scene.pictureBytes);
}
BENCHMARK(BM_MemoryFloor)->Unit(benchmark::kMicrosecond);

// The game's passes besides drawing: free the dead (none), move every sprite.
void BM_DeadAndMovePasses(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.engine.Dead();
        scene.engine.Move(16);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DeadAndMovePasses)->Unit(benchmark::kMicrosecond);

// Keyed blits of the frame's 151 items and 9211 dots: the layer's own loop...
void BM_KeyedBlitsOwnLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    TDirectDrawSurface& surface = scene.draw.Surface();
    for (auto _ : state) {
        for (auto* s : scene.items) {
            s->Image->Draw(surface, static_cast<int>(s->X), static_cast<int>(s->Y), 0);
        }
        for (auto* s : scene.dots) {
            s->Image->Draw(surface, static_cast<int>(s->X) - 2, static_cast<int>(s->Y) - 2, 0);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyedBlitsOwnLoop)->Unit(benchmark::kMicrosecond);

// ...the same with the dots drawn as the game draws them, by the point loop
// over a batch's pictures...
void BM_KeyedBlitsPointLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    TDirectDrawSurface& surface = scene.draw.Surface();
    std::vector<TBatchImage> points;
    for (auto* s : scene.dots) {
        points.push_back({PixelOf(s->X), PixelOf(s->Y), s->Image});
    }
    for (auto _ : state) {
        for (auto* s : scene.items) {
            s->Image->Draw(surface, static_cast<int>(s->X), static_cast<int>(s->Y), 0);
        }
        DrawCentredOnPoints(surface, points);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_KeyedBlitsPointLoop)->Unit(benchmark::kMicrosecond);

// ...and SDL_BlitSurface from RGB565 copies with a colour key (RLE accelerated).
void BM_KeyedBlitsSdlColorKey(benchmark::State& state) {
    Scene& scene = TheScene();
    std::map<const TPictureCollectionItem*, SDL_Surface*> copies;
    auto copyOf = [&](const TPictureCollectionItem* item) {
        auto it = copies.find(item);
        if (it != copies.end()) {
            return it->second;
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
            0, item->PictureWidth(), item->PictureHeight(), 16, SDL_PIXELFORMAT_RGB565);
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                         y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                row[x] = item->PicturePixel(x, y);
            }
        }
        SDL_SetColorKey(s, SDL_TRUE, ColorTo565(item->TransparentColor));
        SDL_SetSurfaceRLE(s, 1);
        copies[item] = s;
        return s;
    };
    TDirectDrawSurface& back = scene.draw.Surface();
    SDL_Surface* dest = SDL_CreateRGBSurfaceWithFormatFrom(
        back.Pixels(), back.Width(), back.Height(), 16, back.Pitch(), SDL_PIXELFORMAT_RGB565);
    for (auto _ : state) {
        for (auto* s : scene.items) {
            SDL_Rect src{0, 0, 24, 24};
            SDL_Rect at{static_cast<int>(s->X), static_cast<int>(s->Y), 24, 24};
            SDL_BlitSurface(copyOf(s->Image), &src, dest, &at);
        }
        for (auto* s : scene.dots) {
            SDL_Rect at{static_cast<int>(s->X) - 2, static_cast<int>(s->Y) - 2, 5, 5};
            SDL_BlitSurface(copyOf(s->Image), nullptr, dest, &at);
        }
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(dest);
    for (auto& [item, s] : copies) {
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_KeyedBlitsSdlColorKey)->Unit(benchmark::kMicrosecond);

// The present on a 32-bit window: one frame of the shipped scene widened
// from RGB565 into a window-sized XRGB8888 surface by the present's own
// loop, against SDL's blit that the software renderer would do instead.
struct WidenScene {
    SDL_Surface* from = nullptr;
    SDL_Surface* to = nullptr;
    WidenScene() {
        Scene& scene = TheScene();
        scene.draw.Surface().Fill(0);
        scene.engine.Draw();
        TDirectDrawSurface& back = scene.draw.Surface();
        from = SDL_CreateRGBSurfaceWithFormat(0, back.Width(), back.Height(), 16,
                                              SDL_PIXELFORMAT_RGB565);
        for (int y = 0; y < back.Height(); ++y) {
            std::memcpy(static_cast<std::uint8_t*>(from->pixels) + y * from->pitch,
                        reinterpret_cast<const std::uint8_t*>(back.Pixels()) + y * back.Pitch(),
                        static_cast<std::size_t>(back.Width()) * 2);
        }
        to = SDL_CreateRGBSurfaceWithFormat(0, back.Width(), back.Height(), 32,
                                            SDL_PIXELFORMAT_RGB888);
        SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
    }
    ~WidenScene() {
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
    }
};

void BM_PresentWidenOwnLoop(benchmark::State& state) {
    WidenScene w;
    for (auto _ : state) {
        Widen565Rows(static_cast<const std::uint16_t*>(w.from->pixels), w.from->pitch,
                     static_cast<std::uint32_t*>(w.to->pixels), w.to->pitch, w.from->w, w.from->h,
                     0xFF000000u);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentWidenOwnLoop)->Unit(benchmark::kMicrosecond);

void BM_PresentWidenSdlBlit(benchmark::State& state) {
    WidenScene w;
    for (auto _ : state) {
        SDL_BlitSurface(w.from, nullptr, w.to, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresentWidenSdlBlit)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunWithRatios(
        argc, argv,
        {{"compose", "BM_ComposeFrame", "BM_MemoryFloor"},
         {"keyed blits, own loop against SDL_BlitSurface with a colour key", "BM_KeyedBlitsOwnLoop",
          "BM_KeyedBlitsSdlColorKey", 3, true},
         {"keyed blits, the dots' point loop against SDL_BlitSurface with a colour "
          "key",
          "BM_KeyedBlitsPointLoop", "BM_KeyedBlitsSdlColorKey", 3, true},
         {"the present's widening into a 32-bit window, own loop against SDL_BlitSurface",
          "BM_PresentWidenOwnLoop", "BM_PresentWidenSdlBlit", 1, true}});
}
