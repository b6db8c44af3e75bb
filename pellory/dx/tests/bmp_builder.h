// SPDX-License-Identifier: GPL-3.0-or-later
// Builds 24-bit BMP files in memory for the tests.
#pragma once

#include "bmp_encode.h"
#include "dxtypes.h"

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

} // namespace dxtest
