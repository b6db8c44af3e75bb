// SPDX-License-Identifier: GPL-3.0-or-later
// The one BMP writer of the project: an uncompressed 24-bit picture, rows
// bottom-up, as both games' pictures are stored. Header only, no library:
// the picture generators and the tests use it.
#pragma once

#include <cstdint>
#include <vector>

namespace pq::bmp {

struct Rgb {
    std::uint8_t R, G, B;
};

/// Pixels per metre of the header: 72 dpi (Pellory's pictures), 96 dpi
/// (Quarrow's and the tests').
inline constexpr std::uint32_t Dpi72 = 2835;
inline constexpr std::uint32_t Dpi96 = 3780;

/// A Width x Height BMP whose pixel (x, y), y down from the top, is
/// PixelAt(x, y).
template <class PixelAt>
std::vector<std::uint8_t> Encode24(int Width, int Height, PixelAt&& At,
                                   std::uint32_t PixelsPerMetre = Dpi96) {
    const auto stride = (static_cast<std::uint32_t>(Width) * 3 + 3) & ~3U;
    const std::uint32_t image = stride * static_cast<std::uint32_t>(Height);
    std::vector<std::uint8_t> o;
    o.reserve(54 + image);
    const auto put16 = [&o](std::uint32_t v) {
        o.push_back(static_cast<std::uint8_t>(v));
        o.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&put16](std::uint32_t v) {
        put16(v & 0xffffU);
        put16(v >> 16);
    };
    o.push_back('B');
    o.push_back('M');
    put32(54 + image); // file size
    put32(0);          // reserved
    put32(54);         // offset of the pixels
    put32(40);         // BITMAPINFOHEADER
    put32(static_cast<std::uint32_t>(Width));
    put32(static_cast<std::uint32_t>(Height)); // positive: rows bottom-up
    put16(1);                                  // planes
    put16(24);                                 // bits per pixel
    put32(0);                                  // BI_RGB
    put32(image);
    put32(PixelsPerMetre);
    put32(PixelsPerMetre);
    put32(0); // no colour table
    put32(0);
    for (int y = Height - 1; y >= 0; --y) {
        for (int x = 0; x < Width; ++x) {
            const Rgb c = At(x, y);
            o.push_back(c.B);
            o.push_back(c.G);
            o.push_back(c.R);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(Width) * 3; pad < stride; ++pad) {
            o.push_back(0);
        }
    }
    return o;
}

} // namespace pq::bmp
