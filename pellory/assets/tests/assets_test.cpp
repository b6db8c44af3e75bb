// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded sheets and the key bindings against the game's tables.
#include "keybindings.h"
#include "pellory_art.h"
#include "pellory_sounds.h"
#include "sheets.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace dx;

namespace {

// The tables as the game expects them, restated here so that a slip in the
// shipped data shows up as a difference.
struct Expected {
    // Null stands for the default name, "S" and the position counted from 1.
    const char* name;
    int w, h;   // picture
    // Where a sheet row stores 0 x 0, this holds the picture's own size, because that is what the
    // loaded item reports.
    int pw, ph; // effective pattern size
    int patterns;
    bool transparent;
    TColor key;
};

const Expected BSprTable[] = {{"1", 720, 97, 72, 97, 10, true, RGB(0, 0, 0)}};

std::vector<Expected> PSprTable() {
    std::vector<Expected> t;
    // Sixteen unnamed tiles of one size and key fill positions 0 to 15, so W1 below is position
    // 16. The order of the rows matters, as they are compared by position.
    for (int i = 0; i < 16; ++i) {
        t.push_back({nullptr, 32, 64, 32, 64, 1, true, RGB(12, 0, 255)});
    }
    t.push_back({"W1", 32, 64, 32, 64, 1, true, RGB(255, 0, 246)});
    // The key of an opaque row is a filler; CheckSheet moves on before reading it.
    t.push_back({"W2", 32, 32, 32, 32, 1, false, 0});
    t.push_back({"W3", 32, 32, 32, 32, 1, false, 0});
    t.push_back({"W4", 32, 64, 32, 64, 1, true, RGB(255, 0, 246)});
    t.push_back({"l1", 96, 32, 96, 32, 1, true, RGB(230, 31, 214)});
    t.push_back({"n1", 24, 24, 24, 24, 1, true, RGB(223, 12, 201)});
    t.push_back({"n2", 24, 24, 24, 24, 1, false, 0});
    t.push_back({"n3", 24, 48, 24, 48, 1, true, RGB(223, 12, 201)});
    t.push_back({"n4", 24, 48, 24, 48, 1, true, RGB(223, 12, 201)});
    t.push_back({"n5", 24, 24, 24, 24, 1, true, RGB(223, 12, 201)});
    return t;
}

const Expected TSprTable[] = {
    {"T1", 168, 24, 24, 24, 7, true, RGB(0, 0, 0)},
    {"Apple", 192, 24, 24, 24, 8, true, RGB(0, 0, 0)},
    {"", 5, 5, 5, 5, 1, true, RGB(255, 255, 255)},
    {"", 5, 5, 5, 5, 1, true, RGB(255, 255, 255)},
    {"", 5, 5, 5, 5, 1, true, RGB(255, 255, 255)},
    {"", 5, 5, 5, 5, 1, true, RGB(255, 255, 255)},
};

// Counts pixels of the 24-bit picture that equal the key exactly.
int ExactKeyPixels(std::span<const std::uint8_t> bmp, TColor key) {
    // BMP headers store numbers with the low byte first. Putting the bytes together one by one
    // avoids an unaligned read and does not depend on the machine's byte order.
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bmp[at] | (bmp[at + 1] << 8) | (bmp[at + 2] << 16) |
                                          (bmp[at + 3] << 24));
    };
    // The header holds the start of the pixel data at byte 10, the width at 18 and the height at
    // 22.
    const std::uint32_t offset = u32(10);
    const int w = static_cast<int>(u32(18));
    const int h = static_cast<int>(u32(22));
    // Each BMP row is padded to a multiple of 4 bytes: a 5 pixel row takes 15 bytes of colour and
    // fills 16.
    const int row = (w * 3 + 3) / 4 * 4;
    int n = 0;
    // Rows are read in file order, whichever way up the picture is stored, since only the count
    // matters.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = offset + static_cast<std::size_t>(y) * row + x * 3;
            // The file stores blue, green, red, so the bytes are passed to RGB in reverse.
            if (RGB(bmp[at + 2], bmp[at + 1], bmp[at]) == key) {
                ++n;
            }
        }
    }
    return n;
}

// Loads the list through the game's own loader, then compares each item with the restated table.
// The sheet rows are needed as well, for their index and for the file name that leads back to the
// embedded bytes.
void CheckSheet(const char* list, std::span<const pellory::TSheetItem> items,
                void (*load)(TDXImageList&), std::span<const Expected> expected) {
    SCOPED_TRACE(list);
    TDXImageList images;
    ASSERT_NO_THROW(load(images));
    // Both sizes are asserted, not just expected, because the loop indexes all three lists with
    // the same i.
    ASSERT_EQ(images.Items.Count(), static_cast<int>(expected.size()));
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < images.Items.Count(); ++i) {
        SCOPED_TRACE(i);
        const auto& item = images.Items[i];
        const Expected& e = expected[static_cast<std::size_t>(i)];
        // A null name at position 0 becomes "S1", and at position 15 "S16".
        const std::string name = e.name ? e.name : "S" + std::to_string(i + 1);
        EXPECT_EQ(items[static_cast<std::size_t>(i)].Index, i);
        EXPECT_EQ(item.Name, name);
        EXPECT_EQ(item.PictureWidth(), e.w);
        EXPECT_EQ(item.PictureHeight(), e.h);
        EXPECT_EQ(item.Width(), e.pw);
        EXPECT_EQ(item.Height(), e.ph);
        EXPECT_EQ(item.PatternCount(), e.patterns);
        EXPECT_EQ(item.Transparent, e.transparent);
        EXPECT_FALSE(item.SystemMemory);
        if (!e.transparent) {
            continue;
        }
        EXPECT_EQ(item.TransparentColor, e.key);
        // No colour of the art but the key itself collapses onto the key at
        // 16 bits (which would punch unintended holes into the picture).
        const std::uint16_t key565 = ColorTo565(e.key);
        // Counts key pixels after the conversion to 16 bits. If the picture has any near-key
        // colour that converts to the same value, this count exceeds the exact count taken from
        // the 24-bit source.
        int keyed = 0;
        for (int y = 0; y < e.h; ++y) {
            for (int x = 0; x < e.w; ++x) {
                keyed += item.PicturePixel(x, y) == key565 ? 1 : 0;
            }
        }
        EXPECT_EQ(keyed, ExactKeyPixels(pellory::EmbeddedPicture(items[i].File), e.key))
            << "art colours turn transparent at 16 bits";
    }
    // LoadImageList resets the table on each load, and loading the pictures must not fill it
    // again.
    EXPECT_EQ(images.Items.ColorTable, TColorTable{}) << "colour table entries are all zero";
}

} // namespace

TEST(Sheets, EveryEmbeddedPictureMatchesItsTable) {
    CheckSheet("BSpr", pellory::BSprItems(), pellory::LoadBSpr, BSprTable);
    const auto pspr = PSprTable();
    CheckSheet("PSpr", pellory::PSprItems(), pellory::LoadPSpr, pspr);
    CheckSheet("TSpr", pellory::TSprItems(), pellory::LoadTSpr, TSprTable);
}

// The level editor draws the tiles from the drawing-free table: it must say
// what the game's tile list says, or the editor shows other pictures.
TEST(Sheets, TheDrawingFreeTileTableIsTheGamesTileList) {
    const auto items = pellory::PSprItems();
    const auto tiles = pellory::art::Tiles();
    // Stops here on a mismatch, since the loop indexes both lists up to items.size().
    ASSERT_EQ(items.size(), tiles.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].Name);
        // Compares the text of the names, not the pointers.
        EXPECT_STREQ(tiles[i].Name, items[i].Name);
        EXPECT_STREQ(tiles[i].File, items[i].File);
        // Asserted first because a row without a key carries Black as a filler, which says nothing
        // about the catalogue.
        ASSERT_EQ(tiles[i].Key.has_value(), items[i].Transparent);
        if (tiles[i].Key) {
            EXPECT_EQ(RGB(tiles[i].Key->R, tiles[i].Key->G, tiles[i].Key->B),
                      items[i].TransparentColor);
        }
    }
}

// The dots are drawn 9 pixels into a 24 x 24 box only if they are exactly 5 x 5.
TEST(Sheets, DotsAreFiveByFiveWithWhiteCorners) {
    // The 9 comes from centring: (24 - 5) / 2 is 9.5, rounded down.
    TDXImageList tspr;
    pellory::LoadTSpr(tspr);
    // Items 0 and 1 are the pattern strips T1 and Apple; the dots are items 2 to 5.
    for (int i = 2; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const auto& dot = tspr.Items[i];
        EXPECT_EQ(dot.Width(), 5);
        EXPECT_EQ(dot.Height(), 5);
        // White sets every bit of a 16-bit pixel, hence 0xFFFF.
        EXPECT_EQ(dot.PicturePixel(4, 4), 0xFFFF) << "bottom-right corner is the white key";
        // Item 2 is probed at its centre (2, 2), the other three at (1, 1). A pixel still white
        // there would be transparent, leaving a hole in the dot.
        EXPECT_NE(dot.PicturePixel(i == 2 ? 2 : 1, i == 2 ? 2 : 1), 0xFFFF) << "dot colour";
    }
}

TEST(Sheets, UnknownOrMismatchedPicturesAreRefused) {
    EXPECT_TRUE(pellory::EmbeddedPicture("missing.bmp").empty());
    // The real pspr17.bmp is 32 x 32. The row claims a height of 64, so the picture is found and
    // loaded and only the size check can refuse it.
    const pellory::TSheetItem wrongSize[] = {{0, "W2", "pspr17.bmp", 32, 64, 0, 0, 1, false, 0}};
    TDXImageList list;
    EXPECT_THROW(pellory::LoadImageList(list, wrongSize), EDXError);
    // Here the name itself is unknown, so the load throws before the sizes are looked at. Reusing
    // the list is fine, as each load clears it first.
    const pellory::TSheetItem missing[] = {{0, "x", "nothere.bmp", 1, 1, 0, 0, 1, false, 0}};
    EXPECT_THROW(pellory::LoadImageList(list, missing), EDXError);
}

TEST(Bindings, BoundRowsAsStoredAndEveryOtherRowEmpty) {
    const TKeyAssignList& k = pellory::PelloryKeyAssigns();
    // States and keys are written as plain numbers instead of the named constants the bindings
    // use, so a constant with a changed value fails here too.
    struct Row {
        int state;
        std::array<std::int32_t, 3> keys;
    } rows[] = {
        {0, {0x4B, 0x26, 0x68}}, // K, Up, keypad 8
        {1, {0x4A, 0x28, 0x62}}, // J, Down, keypad 2
        {2, {0x48, 0x25, 0x64}}, // H, Left, keypad 4
        {3, {0x4C, 0x27, 0x66}}, // L, Right, keypad 6
        {4, {0x5A, 0x20, 0}},    // Z, Space
        {5, {0x58, 0x0D, 0}},    // X, Enter
        {12, {0x71, 0, 0}},      // F2
    };
    // Remembers the rows checked above, so that the loop below can require three zeros in each
    // remaining one.
    std::set<int> bound;
    for (const auto& r : rows) {
        EXPECT_EQ(k[static_cast<std::size_t>(r.state)], r.keys) << "state " << r.state;
        bound.insert(r.state);
    }
    for (int s = 0; s < InputStateCount; ++s) {
        if (!bound.count(s)) {
            EXPECT_EQ(k[static_cast<std::size_t>(s)], (std::array<std::int32_t, 3>{}))
                << "state " << s;
        }
    }
}

// Each bound key, held alone, turns on its state and no other.
TEST(Bindings, EachKeyDrivesItsState) {
    TDXInput input;
    pellory::LoadDXInput(input);
    EXPECT_TRUE(input.ActiveOnly);
    EXPECT_EQ(input.JoystickRange, 1000);
    EXPECT_EQ(input.DeadZone, 50);
    EXPECT_EQ(input.SouthButtonStates, TDXInputStates{isUp});
    input.UseJoystick = false;
    int held = -1;
    input.KeyboardSource = [&](int sc) { return sc == held; };
    struct Case {
        SDL_Scancode key;
        TDXInputStates states;
    } cases[] = {
        {SDL_SCANCODE_K, {isUp}},           {SDL_SCANCODE_UP, {isUp}},
        {SDL_SCANCODE_KP_8, {isUp}},        {SDL_SCANCODE_J, {isDown}},
        {SDL_SCANCODE_KP_2, {isDown}},      {SDL_SCANCODE_H, {isLeft}},
        {SDL_SCANCODE_LEFT, {isLeft}},      {SDL_SCANCODE_KP_6, {isRight}},
        {SDL_SCANCODE_L, {isRight}},        {SDL_SCANCODE_Z, {isButton1}},
        {SDL_SCANCODE_SPACE, {isButton1}},  {SDL_SCANCODE_X, {isButton2}},
        {SDL_SCANCODE_RETURN, {isButton2}}, {SDL_SCANCODE_F2, {isButton9}},
        {SDL_SCANCODE_ESCAPE, {}},          {SDL_SCANCODE_A, {}},
    };
    for (const auto& c : cases) {
        held = c.key;
        input.Update();
        EXPECT_EQ(input.States, c.states) << SDL_GetScancodeName(c.key);
    }
}

// The sound effects as the generator made them when they were last heard and
// approved: a change of the generator that alters a sound must be meant, and
// records these again (FNV-1a of each embedded file).
TEST(Sounds, EveryEffectIsTheGeneratorsApprovedOutput) {
    struct Pinned {
        const char* file;
        std::uint64_t digest;
        std::size_t size;
    } pinned[] = {
        {"jump.wav", 0x974b83d93fe02abeu, 7100u},
        {"land.wav", 0xce9286efecd8f61fu, 6218u},
        {"burst.wav", 0xc5da0666ee4dfc04u, 18566u},
        {"board.wav", 0x8483978e29245de2u, 7982u},
        {"checkpoint.wav", 0xfc30eeb30800c34eu, 24298u},
        {"fellout.wav", 0xc82fd84dd287bbd2u, 26504u},
        {"exit.wav", 0x75af8442e46515a4u, 41938u},
        {"menumove.wav", 0x30527fcfc923bce1u, 2028u},
        {"menuchoose.wav", 0x98480e0901a3a0dau, 6218u},
    };
    ASSERT_EQ(std::size(pinned), pellory::sound::EffectCount);
    for (std::size_t i = 0; i < pellory::sound::EffectCount; ++i) {
        const auto& effect = pellory::sound::EffectTable[i];
        SCOPED_TRACE(std::string(effect.File));
        EXPECT_EQ(effect.File, pinned[i].file);
        const auto bytes = pellory::sound::EffectWave(effect.Which);
        ASSERT_EQ(bytes.size(), pinned[i].size);
        std::uint64_t h = 0xcbf29ce484222325u;
        for (const std::uint8_t b : bytes) {
            h = (h ^ b) * 0x100000001b3u;
        }
        EXPECT_EQ(h, pinned[i].digest);
        // Mono 16-bit PCM at the mixer's rate, as SDL_mixer is opened.
        const std::string head(bytes.begin(), bytes.begin() + 4);
        EXPECT_EQ(head, "RIFF");
        EXPECT_EQ(bytes[22] | (bytes[23] << 8), 1);
        EXPECT_EQ(bytes[24] | (bytes[25] << 8) | (bytes[26] << 16), pellory::sound::SampleRate);
        EXPECT_EQ(bytes[34], 16);
    }
}
