// SPDX-License-Identifier: GPL-3.0-or-later
// The game's pictures as embedded bytes, and the tile list's names and key
// colours, with no drawing library attached: the game's sheets (SDL) and the
// level editor (Qt) both decode these same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pellory::art {

struct Rgb {
    std::uint8_t R, G, B;
    bool operator==(const Rgb&) const = default;
};

/// Key colours of the tile pictures: a pixel of that colour is not drawn.
inline constexpr Rgb GrassKey{12, 0, 255};
inline constexpr Rgb BlockKey{255, 0, 246};
inline constexpr Rgb CapsuleKey{230, 31, 214};
inline constexpr Rgb BarKey{223, 12, 201};

/// One tile picture of the tile list (`PSpr`), by index.
struct Tile {
    const char* Name;       ///< "S1".."S16", "W1".."W4", "l1", "n1".."n5"
    const char* File;       ///< its embedded 24-bit BMP
    std::optional<Rgb> Key; ///< none: the picture is opaque
};

/// The 26 tiles in index order.
std::span<const Tile> Tiles();

/// The bytes of an embedded picture by file name ("pspr17.bmp"); empty if unknown.
std::span<const std::uint8_t> Picture(std::string_view File);

} // namespace pellory::art
