// SPDX-License-Identifier: GPL-3.0-or-later
// RGB565 pixels widened to 32-bit 0xAARRGGBB for a window of that format:
// red and blue scaled to 0..255 and rounded down, green four steps a level
// and one more from 24 and from 48 on, as SDL 2's own blit widens them (the
// present checks that it does, once per format, and leaves the widening to
// SDL where it does not).
#pragma once

#include <cstdint>

namespace dx {

constexpr std::uint32_t Widen565(std::uint16_t p, std::uint32_t top) {
    const std::uint32_t r = p >> 11;
    const std::uint32_t g = (p >> 5) & 0x3F;
    const std::uint32_t b = p & 0x1F;
    return top | ((r * 255 / 31) << 16) | ((4 * g + g / 24) << 8) | (b * 255 / 31);
}

/// Widens height rows of width pixels; top is the byte above red (0xFF000000
/// or 0). Rows of the destination that start on 16 bytes are written past
/// the cache: the window system reads them next, not this program.
void Widen565Rows(const std::uint16_t* from, int fromPitch, std::uint32_t* to, int toPitch,
                  int width, int height, std::uint32_t top);

} // namespace dx
