// SPDX-License-Identifier: GPL-3.0-or-later
#include "pellory_art.h"

#include "embedded_art.h"

namespace pellory::art {

namespace {

constexpr Tile TileTable[] = {
    {"S1", "pspr00.bmp", GrassKey},     {"S2", "pspr01.bmp", GrassKey},
    {"S3", "pspr02.bmp", GrassKey},     {"S4", "pspr03.bmp", GrassKey},
    {"S5", "pspr04.bmp", GrassKey},     {"S6", "pspr05.bmp", GrassKey},
    {"S7", "pspr06.bmp", GrassKey},     {"S8", "pspr07.bmp", GrassKey},
    {"S9", "pspr08.bmp", GrassKey},     {"S10", "pspr09.bmp", GrassKey},
    {"S11", "pspr10.bmp", GrassKey},    {"S12", "pspr11.bmp", GrassKey},
    {"S13", "pspr12.bmp", GrassKey},    {"S14", "pspr13.bmp", GrassKey},
    {"S15", "pspr14.bmp", GrassKey},    {"S16", "pspr15.bmp", GrassKey},
    {"W1", "pspr16.bmp", BlockKey},     {"W2", "pspr17.bmp", std::nullopt},
    {"W3", "pspr18.bmp", std::nullopt}, {"W4", "pspr19.bmp", BlockKey},
    {"l1", "pspr20.bmp", CapsuleKey},   {"n1", "pspr21.bmp", BarKey},
    {"n2", "pspr22.bmp", std::nullopt}, {"n3", "pspr23.bmp", BarKey},
    {"n4", "pspr24.bmp", BarKey},       {"n5", "pspr25.bmp", BarKey},
};

} // namespace

std::span<const Tile> Tiles() {
    return TileTable;
}

std::span<const std::uint8_t> Picture(std::string_view File) {
    for (int i = 0; i < detail::EmbeddedFileCount; ++i) {
        const detail::EmbeddedFile& f = detail::EmbeddedFiles[i];
        if (File == f.name) {
            return {f.data, static_cast<std::size_t>(f.size)};
        }
    }
    return {};
}

} // namespace pellory::art
