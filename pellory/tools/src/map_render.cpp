// SPDX-License-Identifier: GPL-3.0-or-later
// An offline picture of a level: the tiles composed from the art's BMPs at
// their tile positions, in line order as the game draws them, with the lines
// and the platforms' reach drawn over them.
#include "map_tool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace pmap {

namespace {

struct Rgb {
    std::uint8_t R, G, B;
};

// Key colours of the tile pictures, from the tile catalogue; the opaque
// blocks and the bar's middle piece have none.
std::optional<Rgb> KeyOf(int32_t Index) {
    if (Index < 0 || Index >= TileCount) {
        return std::nullopt;
    }
    const auto& key = pellory::art::TileTable[static_cast<std::size_t>(Index)].Key;
    if (!key) {
        return std::nullopt;
    }
    return Rgb{key->R, key->G, key->B};
}

uint32_t Le32(const std::vector<std::uint8_t>& D, std::size_t At) {
    return static_cast<uint32_t>(D[At]) | (static_cast<uint32_t>(D[At + 1]) << 8) |
           (static_cast<uint32_t>(D[At + 2]) << 16) | (static_cast<uint32_t>(D[At + 3]) << 24);
}

uint16_t Le16(const std::vector<std::uint8_t>& D, std::size_t At) {
    return static_cast<uint16_t>(D[At] | (D[At + 1] << 8));
}

// Cuts the segment to the picture (plus a pixel): a hostile map's lines may
// span the whole int32 plane, and only the visible part is stepped through.
bool Clip(double& X1, double& Y1, double& X2, double& Y2, double W, double H) {
    double t0 = 0.0;
    double t1 = 1.0;
    const double dx = X2 - X1;
    const double dy = Y2 - Y1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {X1 + 1, W - X1, Y1 + 1, H - Y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) {
                return false;
            }
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0) {
            t0 = std::max(t0, r);
        } else {
            t1 = std::min(t1, r);
        }
    }
    if (t0 > t1) {
        return false;
    }
    X2 = X1 + t1 * dx;
    Y2 = Y1 + t1 * dy;
    X1 = X1 + t0 * dx;
    Y1 = Y1 + t0 * dy;
    return true;
}

void DrawLine(Image& Img, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, Rgb C, int Thick) {
    double x1 = static_cast<double>(X1), y1 = static_cast<double>(Y1);
    double x2 = static_cast<double>(X2), y2 = static_cast<double>(Y2);
    if (!Clip(x1, y1, x2, y2, Img.Width, Img.Height)) {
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

void DrawRect(Image& Img, int64_t L, int64_t T, int64_t R, int64_t B, Rgb C) {
    DrawLine(Img, L, T, R, T, C, 1);
    DrawLine(Img, L, B, R, B, C, 1);
    DrawLine(Img, L, T, L, B, C, 1);
    DrawLine(Img, R, T, R, B, C, 1);
}

void Blit(Image& Dst, const Image& Src, int64_t X, int64_t Y, std::optional<Rgb> Key) {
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
            if (Key && p[0] == Key->R && p[1] == Key->G && p[2] == Key->B) {
                continue;
            }
            Dst.Put(static_cast<int32_t>(dx), static_cast<int32_t>(dy), p[0], p[1], p[2]);
        }
    }
}

} // namespace

void Image::Put(int32_t X, int32_t Y, std::uint8_t R, std::uint8_t G, std::uint8_t B) {
    std::uint8_t* p = &Rgb[(static_cast<std::size_t>(Y) * Width + X) * 3];
    p[0] = R;
    p[1] = G;
    p[2] = B;
}

Image ReadBmp(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        throw std::runtime_error(Path + ": cannot open the file");
    }
    // Tile pictures are small; anything past a few megabytes is not one.
    constexpr std::size_t MaxBytes = 16u << 20;
    std::vector<std::uint8_t> d;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        d.insert(d.end(), chunk, chunk + in.gcount());
        if (d.size() > MaxBytes) {
            throw std::runtime_error(Path + ": too large for a tile picture");
        }
    }
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') {
        throw std::runtime_error(Path + ": not a BMP file");
    }
    const uint32_t offset = Le32(d, 10);
    const uint32_t header = Le32(d, 14);
    const auto width = static_cast<int32_t>(Le32(d, 18));
    const auto height = static_cast<int32_t>(Le32(d, 22));
    if (header < 40 || Le16(d, 26) != 1 || Le16(d, 28) != 24 || Le32(d, 30) != 0) {
        throw std::runtime_error(Path + ": only uncompressed 24-bit BMPs are read");
    }
    if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096) {
        throw std::runtime_error(Path + ": picture size out of range");
    }
    const bool bottomUp = height > 0;
    const int32_t h = bottomUp ? height : -height;
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    if (offset > d.size() || d.size() - offset < stride * static_cast<std::size_t>(h)) {
        throw std::runtime_error(Path + ": pixel data cut short");
    }
    Image img{width, h, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * h * 3)};
    for (int32_t y = 0; y < h; ++y) {
        const std::size_t row =
            offset + stride * static_cast<std::size_t>(bottomUp ? h - 1 - y : y);
        for (int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = &d[row + static_cast<std::size_t>(x) * 3];
            img.Put(x, y, p[2], p[1], p[0]); // stored as B, G, R
        }
    }
    return img;
}

void WritePpm(const Image& Picture, const std::string& Path) {
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << Picture.Width << " " << Picture.Height << "\n255\n";
    out.write(reinterpret_cast<const char*>(Picture.Rgb.data()),
              static_cast<std::streamsize>(Picture.Rgb.size()));
    out.close();
    if (!out) {
        throw std::runtime_error(Path + ": write error");
    }
}

TileArt LoadTileArt(const std::string& Directory) {
    TileArt art;
    for (int32_t i = 0; i < TileCount; ++i) {
        art.Tiles.push_back(
            ReadBmp(Directory + "/" + pellory::art::TileTable[static_cast<std::size_t>(i)].File));
    }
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

    if (Options.Art) {
        for (int32_t i = 0; i < Lines.LineCount; ++i) {
            const CLine* L = Lines.GetLine(i);
            if (L->TileIndex < 0 || L->TileIndex >= TileCount ||
                static_cast<std::size_t>(L->TileIndex) >= Options.Art->Tiles.size()) {
                continue;
            }
            Blit(img, Options.Art->Tiles[static_cast<std::size_t>(L->TileIndex)], L->TileX,
                 L->TileY, KeyOf(L->TileIndex));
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
