// SPDX-License-Identifier: GPL-3.0-or-later
// Builds BMP files in memory for the tests.
#pragma once

#include "bmp_encode.h"
#include "dxtypes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace dxtest {

/// A width x height 24-bit uncompressed BMP whose pixel (x, y) is colour(x, y).
inline std::vector<std::uint8_t> MakeBmp(int width, int height,
                                         const std::function<dx::TColor(int, int)>& colour) {
    return pq::bmp::Encode24(width, height, [&colour](int x, int y) {
        const dx::TColor c = colour(x, y);
        return pq::bmp::Rgb{static_cast<std::uint8_t>(dx::GetRValue(c)),
                            static_cast<std::uint8_t>(dx::GetGValue(c)),
                            static_cast<std::uint8_t>(dx::GetBValue(c))};
    });
}

/// A width x height uncompressed BMP of 1, 4, 8, 24 or 32 bits a pixel,
/// rows bottom-up or top-down. At 8 bits or fewer the colour table holds
/// the colours met, in the order met (the caller keeps them within 2^bits).
inline std::vector<std::uint8_t> MakeBmpOf(int width, int height, int bits, bool topDown,
                                           const std::function<dx::TColor(int, int)>& colour) {
    // Filled from the top row down whatever topDown says. The callback is asked several times for
    // the same pixel, here and again when the rows are written, so it must give the same answer
    // each time.
    std::vector<dx::TColor> table;
    if (bits <= 8) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (std::find(table.begin(), table.end(), colour(x, y)) == table.end()) {
                    table.push_back(colour(x, y));
                }
            }
        }
    }
    // Rows are padded to 32 bits: 7 pixels at 24 bits are 168 bits, and (168 + 31) / 32 * 4 gives
    // 24 bytes for the 21 used.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    const auto tableBytes = static_cast<std::uint32_t>(table.size() * 4);
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> b;
    // Writes the low byte first whatever the host's byte order, as BMP fields require. u32 builds
    // on it, low half first.
    auto u16 = [&](std::uint32_t v) {
        b.push_back(v & 0xFF);
        b.push_back((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(14 + 40 + tableBytes + pixelBytes);
    u32(0);
    // Where the pixel rows begin: 54 with no colour table, 70 with four colours of 4 bytes each.
    u32(14 + 40 + tableBytes);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    // A negative height marks rows stored top-down: -6 goes out as 0xFFFFFFFA.
    u32(static_cast<std::uint32_t>(topDown ? -height : height));
    u16(1);
    u16(static_cast<std::uint32_t>(bits));
    u32(0);
    u32(pixelBytes);
    u32(3780);
    u32(3780);
    // Gives the table's real length, which may be well short of 2^bits. It is 0 at 24 and 32 bits,
    // where no table is written.
    u32(static_cast<std::uint32_t>(table.size()));
    u32(0);
    // Table entries are stored blue, green, red and a zero byte, the reverse of the usual RGB
    // order.
    for (dx::TColor c : table) {
        b.push_back(static_cast<std::uint8_t>(dx::GetBValue(c)));
        b.push_back(static_cast<std::uint8_t>(dx::GetGValue(c)));
        b.push_back(static_cast<std::uint8_t>(dx::GetRValue(c)));
        b.push_back(0);
    }
    for (int i = 0; i < height; ++i) {
        // Bottom-up files store the last row first: with height 6, i = 0 writes y = 5.
        const int y = topDown ? i : height - 1 - i;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            const dx::TColor c = colour(x, y);
            if (bits <= 8) {
                const auto index =
                    static_cast<unsigned>(std::find(table.begin(), table.end(), c) - table.begin());
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 0 is
                // shifted by 4 and x = 1 by 0; at 1 bit, x = 9 lands in byte 1, shifted by 6.
                const int bit = x * bits;
                // Merged with OR because pixels share bytes, which relies on the row starting as
                // zeros. An index of 2^bits or more would spill into the neighbouring pixel.
                row[static_cast<std::size_t>(bit / 8)] |=
                    static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
            } else {
                const int at = x * bits / 8;
                row[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(dx::GetBValue(c));
                row[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>(dx::GetGValue(c));
                row[static_cast<std::size_t>(at + 2)] = static_cast<std::uint8_t>(dx::GetRValue(c));
                // At 32 bits each pixel has a fourth byte, filled here; at 24 bits that position
                // already belongs to the next pixel.
                if (bits == 32) {
                    row[static_cast<std::size_t>(at + 3)] = 0xFF;
                }
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

} // namespace dxtest
