// SPDX-License-Identifier: GPL-3.0-or-later
// The game's pictures as embedded bytes, and the tile catalogue (names,
// pictures, sizes and key colours), with no drawing library attached: the
// game's sheets (SDL), the map tool and the level editor (Qt) all read them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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
    const char* Name; ///< "S1".."S16", "W1".."W4", "l1", "n1".."n5"
    const char* File; ///< its embedded 24-bit BMP
    int Width;        ///< the picture's size in pixels, one pattern
    int Height;
    std::optional<Rgb> Key; ///< none: the picture is opaque
};

/// The tile catalogue, in index order: the one list of the tiles. The game's
/// tile sheet, the map tool's names and pictures and the editor's palette are
/// all made from it.
inline constexpr std::array<Tile, 26> TileTable{{
    {"S1", "pspr00.bmp", 32, 64, GrassKey},     {"S2", "pspr01.bmp", 32, 64, GrassKey},
    {"S3", "pspr02.bmp", 32, 64, GrassKey},     {"S4", "pspr03.bmp", 32, 64, GrassKey},
    {"S5", "pspr04.bmp", 32, 64, GrassKey},     {"S6", "pspr05.bmp", 32, 64, GrassKey},
    {"S7", "pspr06.bmp", 32, 64, GrassKey},     {"S8", "pspr07.bmp", 32, 64, GrassKey},
    {"S9", "pspr08.bmp", 32, 64, GrassKey},     {"S10", "pspr09.bmp", 32, 64, GrassKey},
    {"S11", "pspr10.bmp", 32, 64, GrassKey},    {"S12", "pspr11.bmp", 32, 64, GrassKey},
    {"S13", "pspr12.bmp", 32, 64, GrassKey},    {"S14", "pspr13.bmp", 32, 64, GrassKey},
    {"S15", "pspr14.bmp", 32, 64, GrassKey},    {"S16", "pspr15.bmp", 32, 64, GrassKey},
    {"W1", "pspr16.bmp", 32, 64, BlockKey},     {"W2", "pspr17.bmp", 32, 32, std::nullopt},
    {"W3", "pspr18.bmp", 32, 32, std::nullopt}, {"W4", "pspr19.bmp", 32, 64, BlockKey},
    {"l1", "pspr20.bmp", 96, 32, CapsuleKey},   {"n1", "pspr21.bmp", 24, 24, BarKey},
    {"n2", "pspr22.bmp", 24, 24, std::nullopt}, {"n3", "pspr23.bmp", 24, 48, BarKey},
    {"n4", "pspr24.bmp", 24, 48, BarKey},       {"n5", "pspr25.bmp", 24, 24, BarKey},
}};

/// How many tiles there are: valid tile indices are 0..TileCount-1.
inline constexpr int TileCount = static_cast<int>(TileTable.size());

/// The tiles in index order (TileTable).
std::span<const Tile> Tiles();

/// The bytes of an embedded picture by file name ("pspr17.bmp"); empty if unknown.
std::span<const std::uint8_t> Picture(std::string_view File);

/// The game draws at 16 bits a pixel (RGB565), where colours next to a key
/// collapse onto it: a pixel is left out when its RGB565 value is the key's.
constexpr std::uint16_t To565(Rgb C) {
    return static_cast<std::uint16_t>(((C.R >> 3) << 11) | ((C.G >> 2) << 5) | (C.B >> 3));
}
constexpr bool IsKeyColour(Rgb Pixel, Rgb Key) {
    return To565(Pixel) == To565(Key);
}

/// A decoded picture: RGB, 3 bytes a pixel, rows top to bottom.
struct Pixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;
};
/// Decodes an uncompressed 24-bit BMP (the embedded pictures' form). Throws
/// std::runtime_error saying what is wrong with anything else.
Pixels DecodeBmp(std::span<const std::uint8_t> Bytes);
/// The embedded picture of File decoded; throws when there is none.
Pixels DecodePicture(std::string_view File);

} // namespace pellory::art
