// SPDX-License-Identifier: GPL-3.0-or-later
// An offline picture of a level: the tiles composed from the game's embedded
// pictures at their tile positions, in line order as the game draws them, with the lines
// and the platforms' reach drawn over them.
#include "map_geometry.h"
#include "map_tool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pmap {

namespace {

// Turns a level's lines into an RGB picture in memory, which WritePpm can store. LoadTileArt reads
// one BMP for each entry of the tile table, in table order, so one tile index selects both the
// picture and its key colour. RenderLevel then paints in layers, each over the last: sky, tiles,
// lines, the platforms' reach and the start cross. DrawLine and Blit test each pixel against the
// picture before they call Image::Put, which tests nothing itself.
struct Rgb {
    std::uint8_t R, G, B;
};

void DrawLine(Image& Img, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, Rgb C, int Thick) {
    double x1 = static_cast<double>(X1), y1 = static_cast<double>(Y1);
    double x2 = static_cast<double>(X2), y2 = static_cast<double>(Y2);
    // Cut to the picture (plus a pixel): a hostile map's lines may span the
    // whole int32 plane, and only the visible part is stepped through.
    const ClipBox picture{-1.0, -1.0, double(Img.Width), double(Img.Height)};
    if (!ClipSegment(x1, y1, x2, y2, picture)) {
        return;
    }
    const auto ax = static_cast<int64_t>(std::lround(x1));
    const auto ay = static_cast<int64_t>(std::lround(y1));
    const auto bx = static_cast<int64_t>(std::lround(x2));
    const auto by = static_cast<int64_t>(std::lround(y2));
    const int64_t n = std::max<int64_t>({std::abs(bx - ax), std::abs(by - ay), 1});
    for (int64_t i = 0; i <= n; ++i) {
        const int64_t x = ax + (bx - ax) * i / n;
        const int64_t y = ay + (by - ay) * i / n;
        for (int dy = 0; dy < Thick; ++dy) {
            for (int dx = 0; dx < Thick; ++dx) {
                if (x + dx >= 0 && y + dy >= 0 && x + dx < Img.Width && y + dy < Img.Height) {
                    Img.Put(static_cast<int32_t>(x + dx), static_cast<int32_t>(y + dy), C.R, C.G,
                            C.B);
                }
            }
        }
    }
}

// R and B are inclusive. Corners may lie far outside the picture, since DrawLine clips each side
// separately.
void DrawRect(Image& Img, int64_t L, int64_t T, int64_t R, int64_t B, Rgb C) {
    DrawLine(Img, L, T, R, T, C, 1);
    DrawLine(Img, L, B, R, B, C, 1);
    DrawLine(Img, L, T, L, B, C, 1);
    DrawLine(Img, R, T, R, B, C, 1);
}

// Draws a tile picture with the game's key rule: a pixel whose RGB565 value
// is the key's is left out.
void Blit(Image& Dst, const Image& Src, int64_t X, int64_t Y,
          std::optional<pellory::art::Rgb> Key) {
    for (int32_t sy = 0; sy < Src.Height; ++sy) {
        const int64_t dy = Y + sy;
        if (dy < 0 || dy >= Dst.Height) {
            continue;
        }
        for (int32_t sx = 0; sx < Src.Width; ++sx) {
            const int64_t dx = X + sx;
            if (dx < 0 || dx >= Dst.Width) {
                continue;
            }
            const std::uint8_t* p = &Src.Rgb[(static_cast<std::size_t>(sy) * Src.Width + sx) * 3];
            if (Key && pellory::art::IsKeyColour({p[0], p[1], p[2]}, *Key)) {
                continue;
            }
            Dst.Put(static_cast<int32_t>(dx), static_cast<int32_t>(dy), p[0], p[1], p[2]);
        }
    }
}

} // namespace

void Image::Put(int32_t X, int32_t Y, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    // Rows run from the top, three bytes a pixel, without padding. The caller must keep X and Y
    // inside the picture. The cast makes the offset a size_t calculation from the first
    // multiplication on.
    std::uint8_t* p = &Rgb[(static_cast<std::size_t>(Y) * Width + X) * 3];
    p[0] = R;
    p[1] = G;
    p[2] = B;
}

std::vector<std::uint8_t> EncodePpm(const Image& Picture) {
    const std::string head =
        "P6\n" + std::to_string(Picture.Width) + " " + std::to_string(Picture.Height) + "\n255\n";
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), Picture.Rgb.begin(), Picture.Rgb.end());
    return out;
}

const TileArt& EmbeddedTileArt() {
    static const TileArt art = [] {
        TileArt a;
        for (const pellory::art::Tile& t : pellory::art::Tiles()) {
            pellory::art::Pixels p = pellory::art::DecodePicture(t.File);
            a.Tiles.push_back(Image{p.Width, p.Height, std::move(p.Rgb)});
        }
        return a;
    }();
    return art;
}

Image RenderLevel(CLines& Lines, const RenderOptions& Options) {
    // The picture covers the level as the camera sees it: from (0, 0) to the
    // level's measured size, plus room below for the lowest tiles.
    int64_t width = 32;
    int64_t height = 0;
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        const CLine* L = Lines.GetLine(i);
        width = std::max<int64_t>({width, int64_t{L->X1} + 32, int64_t{L->X2} + 32});
        height = std::max<int64_t>({height, int64_t{L->Y1} + 96, int64_t{L->Y2} + 96});
    }
    // A hostile map must not ask for gigabytes.
    width = std::clamp<int64_t>(width, 1, 8192);
    height = std::clamp<int64_t>(height, 1, 4096);
    Image img{static_cast<int32_t>(width), static_cast<int32_t>(height),
              std::vector<std::uint8_t>(static_cast<std::size_t>(width * height) * 3)};
    // A dusk-blue sky with a little depth, so black gaps read as gaps.
    for (int32_t y = 0; y < img.Height; ++y) {
        const auto shade = static_cast<std::uint8_t>(20 + 50 * y / img.Height);
        for (int32_t x = 0; x < img.Width; ++x) {
            img.Put(x, y, shade / 2, shade, static_cast<std::uint8_t>(shade + 40));
        }
    }

    if (Options.DrawTiles) {
        const TileArt& art = EmbeddedTileArt();
        for (int32_t i = 0; i < Lines.LineCount; ++i) {
            const CLine* L = Lines.GetLine(i);
            if (L->TileIndex < 0 || L->TileIndex >= TileCount) {
                continue;
            }
            const auto index = static_cast<std::size_t>(L->TileIndex);
            Blit(img, art.Tiles[index], L->TileX, L->TileY, pellory::art::TileTable[index].Key);
        }
    }

    if (Options.DrawLines) {
        for (int32_t i = 0; i < Lines.LineCount; ++i) {
            const CLine* L = Lines.GetLine(i);
            const bool mover = i == pellory::Lift.LineIndex || i == pellory::Elevator.LineIndex;
            Rgb c = L->IsWall ? Rgb{255, 60, 40} : Rgb{255, 255, 90};
            if (L->LeftPassWall >= 0) {
                c = Rgb{90, 220, 255}; // a floor that passes the wall at its start
            }
            if (mover) {
                c = Rgb{255, 80, 255};
            }
            DrawLine(img, L->X1, L->Y1, L->X2, L->Y2, c, mover ? 3 : 1);
        }
        // The platforms' reach as the game moves them.
        if (Lines.LineCount > pellory::Elevator.LineIndex) {
            const CLine* a = Lines.GetLine(pellory::Lift.LineIndex);
            const Sweep as = PlatformReach(pellory::Lift.LineIndex);
            DrawRect(img, int64_t{std::min(a->X1, a->X2)} - as.Left, int64_t{a->Y1} - as.Up,
                     int64_t{std::max(a->X1, a->X2)} + as.Right, int64_t{a->Y1} + as.Down,
                     Rgb{255, 80, 255});
            const CLine* b = Lines.GetLine(pellory::Elevator.LineIndex);
            const Sweep bs = PlatformReach(pellory::Elevator.LineIndex);
            DrawRect(img, int64_t{std::min(b->X1, b->X2)} - bs.Left, int64_t{b->Y1} - bs.Up,
                     int64_t{std::max(b->X1, b->X2)} + bs.Right, int64_t{b->Y1} + bs.Down,
                     Rgb{255, 80, 255});
        }
        const Rgb red{255, 0, 0};
        DrawLine(img, int64_t{Options.StartX} - 8, Options.StartY, int64_t{Options.StartX} + 8,
                 Options.StartY, red, 2);
        DrawLine(img, Options.StartX, int64_t{Options.StartY} - 8, Options.StartX,
                 int64_t{Options.StartY} + 8, red, 2);
    }
    return img;
}

} // namespace pmap
