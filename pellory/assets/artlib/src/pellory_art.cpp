// SPDX-License-Identifier: GPL-3.0-or-later
#include "pellory_art.h"

#include "embedded_art.h"

#include <stdexcept>
#include <string>

namespace pellory::art {

std::span<const Tile> Tiles() {
    return TileTable;
}

// Searches the embedded files in order for an exact name and returns a view of their bytes, not a
// copy.
std::span<const std::uint8_t> Picture(std::string_view File) {
    for (int i = 0; i < detail::EmbeddedFileCount; ++i) {
        const detail::EmbeddedFile& f = detail::EmbeddedFiles[i];
        if (File == f.name) {
            return {f.data, static_cast<std::size_t>(f.size)};
        }
    }
    return {};
}

namespace {

// Does no bounds check: At + 3 must lie inside D. Each byte is widened before its shift, since a
// byte of 128 or more shifted by 24 would not fit an int.
std::uint32_t Le32(std::span<const std::uint8_t> D, std::size_t At) {
    return static_cast<std::uint32_t>(D[At]) | (static_cast<std::uint32_t>(D[At + 1]) << 8) |
           (static_cast<std::uint32_t>(D[At + 2]) << 16) |
           (static_cast<std::uint32_t>(D[At + 3]) << 24);
}

std::uint16_t Le16(std::span<const std::uint8_t> D, std::size_t At) {
    return static_cast<std::uint16_t>(D[At] | (D[At + 1] << 8));
}

} // namespace

Pixels DecodeBmp(std::span<const std::uint8_t> D) {
    // The header fields read below end at byte 33, so these 54 bytes cover them all.
    if (D.size() < 54 || D[0] != 'B' || D[1] != 'M') {
        throw std::runtime_error("not a BMP picture");
    }
    const std::uint32_t offset = Le32(D, 10);
    const std::uint32_t header = Le32(D, 14);
    const auto width = static_cast<std::int32_t>(Le32(D, 18));
    const auto height = static_cast<std::int32_t>(Le32(D, 22));
    if (header < 40 || Le16(D, 26) != 1 || Le16(D, 28) != 24 || Le32(D, 30) != 0) {
        throw std::runtime_error("only uncompressed 24-bit BMPs are read");
    }
    // Checked before the height is negated, so the lowest 32-bit value never reaches the minus
    // sign. A negative height means rows stored top to bottom.
    if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096) {
        throw std::runtime_error("picture size out of range");
    }
    const bool bottomUp = height > 0;
    const int h = bottomUp ? height : -height;
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of colour and
    // takes 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The offset is compared first so that the unsigned subtraction cannot wrap round. The last
    // row's padding has to be present too.
    if (offset > D.size() || D.size() - offset < stride * static_cast<std::size_t>(h)) {
        throw std::runtime_error("pixel data cut short");
    }
    Pixels img{width, h, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * h * 3)};
    for (int y = 0; y < h; ++y) {
        // In a bottom-up picture 64 rows high, y = 0 reads stored row 63.
        const std::size_t row =
            offset + stride * static_cast<std::size_t>(bottomUp ? h - 1 - y : y);
        std::uint8_t* out = &img.Rgb[static_cast<std::size_t>(y) * width * 3];
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &D[row + static_cast<std::size_t>(x) * 3];
            out[x * 3 + 0] = p[2]; // stored as B, G, R
            out[x * 3 + 1] = p[1];
            out[x * 3 + 2] = p[0];
        }
    }
    return img;
}

Pixels DecodePicture(std::string_view File) {
    const std::span<const std::uint8_t> bytes = Picture(File);
    if (bytes.empty()) {
        throw std::runtime_error("no embedded picture " + std::string(File));
    }
    return DecodeBmp(bytes);
}

} // namespace pellory::art
