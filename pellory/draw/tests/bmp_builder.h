// SPDX-License-Identifier: GPL-3.0-or-later
// Builds 24-bit BMP files in memory for the tests.
#pragma once

#include "dxtypes.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace dxtest {

/// A width x height 24-bit uncompressed BMP whose pixel (x, y) is colour(x, y).
inline std::vector<std::uint8_t> MakeBmp(int width, int height,
                                         const std::function<dx::TColor(int, int)>& colour) {
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::vector<std::uint8_t> b;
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
    u32(14 + 40 + pixelBytes);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(height));
    u16(1);
    u16(24);
    u32(0);
    u32(pixelBytes);
    u32(3780);
    u32(3780);
    u32(0);
    u32(0);
    for (int y = height - 1; y >= 0; --y) { // rows run bottom-up
        int written = 0;
        for (int x = 0; x < width; ++x) {
            const dx::TColor c = colour(x, y);
            b.push_back(static_cast<std::uint8_t>(dx::GetBValue(c)));
            b.push_back(static_cast<std::uint8_t>(dx::GetGValue(c)));
            b.push_back(static_cast<std::uint8_t>(dx::GetRValue(c)));
            written += 3;
        }
        for (; written < rowBytes; ++written) {
            b.push_back(0);
        }
    }
    return b;
}

} // namespace dxtest
