// SPDX-License-Identifier: GPL-3.0-or-later
// Reading BMP files without a drawing library: the forms read, the colours
// as RGB565, and the files refused with a reason.
#include "bmp_builder.h"
#include "dxsurface.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace dx;
using dxtest::MakeBmpOf;

namespace {

// Four colours in a pattern no row or column repeats, so a flipped or shifted
// row shows; near-key colours check the truncation to 5 and 6 bits.
TColor Quad(int x, int y) {
    // Red 7 and 8 lie on either side of a 5-bit step: cut to 5 bits they become 0 and 1, while
    // rounding would make both 1.
    constexpr TColor colours[] = {RGB(255, 0, 246), RGB(8, 3, 250), RGB(200, 160, 40),
                                  RGB(7, 255, 129)};
    return colours[(x * 3 + y * 5 + x * y) % 4];
}

} // namespace

TEST(Bmp, EveryFormReadGivesTheTruncatedColoursTopToBottom) {
    // Apart from the 32-bit cases, these widths all need row padding: 7 pixels at 24 bits fill 21
    // of 24 bytes, and 13 pixels at 1 bit fill 2 of 4. A reader that ignored the padding would go
    // wrong from the second stored row on.
    struct Case {
        int bits;
        bool topDown;
        int width;
    } cases[] = {{24, false, 7}, {24, true, 7}, {32, false, 5}, {32, true, 5},
                 {8, false, 9},  {4, true, 3},  {1, false, 13}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " top-down" : " bottom-up"));
        std::function<TColor(int, int)> colour = Quad;
        // One bit allows two table entries, so the four colours are reduced to Quad(0, 0) and
        // white.
        if (c.bits == 1) {
            colour = [](int x, int y) { return Quad(x, y) == Quad(0, 0) ? Quad(0, 0) : clWhite; };
        }
        const TDecodedPicture p = DecodeBmp(MakeBmpOf(c.width, 6, c.bits, c.topDown, colour));
        // Asserted before the loops, because the index below relies on this width and height.
        ASSERT_EQ(p.Width, c.width);
        ASSERT_EQ(p.Height, 6);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Decoded pixels are expected top row first and without padding, whichever way the
                // file stored them.
                ASSERT_EQ(p.Pixels[static_cast<std::size_t>(y * c.width + x)],
                          ColorTo565(colour(x, y)))
                    << x << "," << y;
            }
        }
    }
}

TEST(Bmp, BrokenOrUnreadFilesAreRefusedWithAReason) {
    // 102 bytes long: 54 of headers, then four rows of 12. The offsets patched below count from
    // its start.
    const auto good = MakeBmpOf(4, 4, 24, false, Quad);
    auto with = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    auto cut = [&](std::size_t n) {
        return std::vector<std::uint8_t>(good.begin(), good.begin() + n);
    };
    auto wide = good;
    // The highest of the four width bytes at offsets 18 to 21, so the width of 4 becomes
    // 0x7F000004.
    wide[21] = 0x7F; // width 2^31 - ... far beyond any picture
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"not BM", with(0, 'X'), "not a BMP"},
        {"too short", cut(20), "not a BMP"},
        {"header cut", cut(40), "header is cut short"},
        {"rows cut", cut(good.size() - 1), "pixel rows are cut short"},
        {"16 bits", with(28, 16), "16 bits"},
        {"run-length", with(30, 1), "compressed"},
        {"huge", wide, "out of range"},
        {"zero width", with(18, 0), "out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            DecodeBmp(c.bytes);
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const EDXError& e) {
            // Matching the reason catches a file that is refused by the wrong check.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(Bmp, OnlyARegularFileIsReadFromDisk) {
    // The process id keeps test processes running side by side out of each other's directory.
    const std::string dir = testing::TempDir() + "bmp-files-" + std::to_string(getpid());
    ::mkdir(dir.c_str(), 0700);
    const std::string fifo = dir + "/pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir + "/good.bmp";
    {
        const auto bytes = MakeBmpOf(3, 2, 24, false, Quad);
        // The stream is a temporary, closed at the end of this statement, so the bytes are on file
        // before LoadFromFile reads them.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    TPictureCollectionItem item;
    // A FIFO with no writer: opened for reading as a file is, it waits for good.
    EXPECT_THROW(
        {
            try {
                item.LoadFromFile(fifo);
            } catch (const EDXError& e) {
                EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos);
                // Thrown on so that EXPECT_THROW sees it; swallowed here, the refusal would count
                // as no exception.
                throw;
            }
        },
        EDXError);
    EXPECT_THROW(item.LoadFromFile(dir), EDXError);
    // Neither refused load may leave a picture behind, and the same item must still accept the
    // good file next.
    EXPECT_FALSE(item.HasPicture());
    item.LoadFromFile(file);
    EXPECT_EQ(item.PictureWidth(), 3);
    // The last pixel of the bottom row, which this bottom-up file stores first. Quad(2, 1) picks
    // colour (6 + 5 + 2) % 4 = 1.
    EXPECT_EQ(item.PicturePixel(2, 1), ColorTo565(Quad(2, 1)));
    ::unlink(fifo.c_str());
    ::unlink(file.c_str());
    ::rmdir(dir.c_str());
}
