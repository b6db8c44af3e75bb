// SPDX-License-Identifier: GPL-3.0-or-later
// Reading BMP files into RGB565 pictures, with no drawing library: the
// uncompressed forms the game's sheets and the usual tools write.
#include "dxsurface.h"

#include <cstring>

namespace dx {

namespace {

// Turns the bytes of a BMP file into a top-down picture of 16-bit pixels, or throws EDXError
// through Refuse with the reason. DecodeBmp checks the headers, then the colour table, then the
// length of the pixel data, and only then allocates and converts, so its pixel loops need no
// bounds tests. U16 and U32 do not check their offsets, so each length test must stay ahead of the
// reads it covers. The side limit keeps a picture within 2^30 pixels.
constexpr int MaxSide = 1 << 15;

[[noreturn]] void Refuse(const std::string& why) {
    throw EDXError("Cannot load picture: " + why);
}

// Little-endian, put together byte by byte, so alignment and host byte order do not matter. The
// caller must know that at + 3 lies inside d.
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

} // namespace

TDecodedPicture DecodeBmp(std::span<const std::uint8_t> d) {
    constexpr std::size_t FileHeader = 14;
    if (d.size() < FileHeader + 12 || d[0] != 'B' || d[1] != 'M') {
        Refuse("not a BMP file");
    }
    const std::uint32_t offBits = U32(d, 10);
    const std::uint32_t infoSize = U32(d, 14);
    if (infoSize < 12 || FileHeader + infoSize > d.size()) {
        Refuse("its header is cut short");
    }
    long long width = 0;
    long long height = 0;
    int bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t colours = 0;
    std::size_t paletteEntry = 4;
    if (infoSize == 12) {
        // The oldest header: 16-bit sizes, three-byte colour table entries.
        width = U16(d, 18);
        // Sign-extended from 16 bits: 0xFFF0 becomes -16, a top-down picture of 16 rows.
        height = static_cast<std::int16_t>(U16(d, 20));
        bits = U16(d, 24);
        paletteEntry = 3;
    } else {
        // With 40 bytes or more here the file holds at least 54, enough for the last field read
        // below, at 46..49.
        if (infoSize < 40) {
            Refuse("its header is of an unknown kind");
        }
        width = static_cast<std::int32_t>(U32(d, 18));
        height = static_cast<std::int32_t>(U32(d, 22));
        bits = U16(d, 28);
        compression = U32(d, 30);
        colours = U32(d, 46);
    }
    const bool topDown = height < 0;
    if (topDown) {
        // Held in 64 bits, so even -2^31 can be negated.
        height = -height;
    }
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) {
        Refuse("its size " + std::to_string(width) + "x" + std::to_string(height) +
               " is out of range");
    }
    // 0 is BI_RGB; 3 (BI_BITFIELDS) at 32 bits with the usual masks is the same.
    if (compression == 3 && bits == 32 && infoSize >= 52 && U32(d, 54) == 0x00FF0000u &&
        U32(d, 58) == 0x0000FF00u && U32(d, 62) == 0x000000FFu) {
        compression = 0;
    }
    if (compression != 0) {
        Refuse("compressed or bit-field pictures are not read");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        Refuse(std::to_string(bits) + " bits a pixel are not read");
    }
    std::vector<std::uint16_t> palette;
    if (bits <= 8) {
        const std::size_t most = std::size_t{1} << bits;
        // 0 stands for a full table, and a larger count is cut to what a pixel can index: 16
        // entries at 4 bits.
        const std::size_t count = colours == 0 || colours > most ? most : colours;
        const std::size_t at = FileHeader + infoSize;
        if (at + count * paletteEntry > d.size()) {
            Refuse("its colour table is cut short");
        }
        // Full size even when the file lists fewer colours, so every pixel value has an entry; the
        // missing ones are black.
        palette.assign(most, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t e = at + i * paletteEntry;
            palette[i] = ColorTo565(RGB(d[e + 2], d[e + 1], d[e]));
        }
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes.
    const std::size_t stride = (w * static_cast<std::size_t>(bits) + 31) / 32 * 4;
    // Dividing instead of multiplying stride by h leaves no product to overflow.
    if (offBits > d.size() || (d.size() - offBits) / stride < h) {
        Refuse("its pixel rows are cut short");
    }
    TDecodedPicture out;
    out.Width = static_cast<int>(width);
    out.Height = static_cast<int>(height);
    out.Pixels.resize(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        // Bottom-up files store the last row first: with h = 10, output row 0 comes from stored
        // row 9.
        const std::uint8_t* row = d.data() + offBits + (topDown ? y : h - 1 - y) * stride;
        std::uint16_t* to = out.Pixels.data() + y * w;
        switch (bits) {
        case 24:
            for (std::size_t x = 0; x < w; ++x) {
                to[x] = ColorTo565(RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
            }
            break;
        case 32:
            for (std::size_t x = 0; x < w; ++x) {
                to[x] = ColorTo565(RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]));
            }
            break;
        default: {
            const int perByte = 8 / bits;
            const int mask = (1 << bits) - 1;
            for (std::size_t x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x
                // = 1 by 0.
                const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
                to[x] = palette[static_cast<std::size_t>((row[x / perByte] >> shift) & mask)];
            }
        }
        }
    }
    return out;
}

} // namespace dx
