// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets.h"

#include "pellory_art.h"

#include <array>
#include <string>

namespace pellory {

namespace {

using dx::RGB;

// Describes the picture sheets as constant tables and fills image lists from them. Each loader
// hands its table to LoadImageList, which finds a row's bytes by file name, decodes them into a
// new item and checks the size. A missing, unreadable or wrongly sized picture ends the load with
// EDXError.
constexpr dx::TColor Black = RGB(0, 0, 0);
constexpr dx::TColor White = RGB(255, 255, 255);
constexpr dx::TColor KeyOf(art::Rgb c) {
    return RGB(c.R, c.G, c.B);
}

constexpr TSheetItem BSpr[] = {
    {0, "1", "bspr00.bmp", 720, 97, 72, 97, 10, true, Black},
};

// The tile sheet is the tile catalogue as the game loads it: one pattern a
// picture, keyed where the catalogue gives a key.
constexpr auto PSpr = [] {
    // Items keep the catalogue's order, so a tile's index is also its place in the image list.
    // Pattern size 0 by 0 means the whole picture, and a tile without a key gets Black, which is
    // not used while Transparent is false.
    std::array<TSheetItem, art::TileCount> items{};
    for (int i = 0; i < art::TileCount; ++i) {
        const art::Tile& t = art::TileTable[static_cast<std::size_t>(i)];
        items[static_cast<std::size_t>(i)] = {
            i, t.Name, t.File, t.Width,           t.Height,
            0, 0,      1,      t.Key.has_value(), t.Key ? KeyOf(*t.Key) : Black};
    }
    return items;
}();

// The pattern count follows from the widths: 168 / 24 = 7 and 192 / 24 = 8.
constexpr TSheetItem TSpr[] = {
    {0, "T1", "tspr00.bmp", 168, 24, 24, 24, 7, true, Black},
    {1, "Apple", "tspr01.bmp", 192, 24, 24, 24, 8, true, Black},
    {2, "", "tspr02.bmp", 5, 5, 0, 0, 1, true, White},
    {3, "", "tspr03.bmp", 5, 5, 0, 0, 1, true, White},
    {4, "", "tspr04.bmp", 5, 5, 0, 0, 1, true, White},
    {5, "", "tspr05.bmp", 5, 5, 0, 0, 1, true, White},
};

// The journey's pictures: the flag (two waving patterns), the posts (dark,
// lit), the screens' backdrop tile, and the chooser's padlock and tick.
constexpr dx::TColor JourneyKey = RGB(255, 0, 246);
constexpr TSheetItem JSpr[] = {
    {0, "Flag", "jspr00.bmp", 64, 64, 32, 64, 2, true, JourneyKey},
    {1, "Post", "jspr01.bmp", 32, 48, 16, 48, 2, true, JourneyKey},
    {2, "Backdrop", "jspr02.bmp", 128, 128, 0, 0, 1, false, Black},
    {3, "Marks", "jspr03.bmp", 32, 16, 16, 16, 2, true, JourneyKey},
};

} // namespace

std::span<const TSheetItem> JSprItems() {
    return JSpr;
}

std::span<const TSheetItem> BSprItems() {
    return BSpr;
}
std::span<const TSheetItem> PSprItems() {
    return PSpr;
}
std::span<const TSheetItem> TSprItems() {
    return TSpr;
}

std::span<const std::uint8_t> EmbeddedPicture(std::string_view file) {
    return art::Picture(file);
}

void LoadImageList(dx::TDXImageList& list, std::span<const TSheetItem> items) {
    // Clearing frees the old items, so any sprite's Image pointer into this list dangles after a
    // reload.
    list.Items.Clear();
    // Clear empties only the items, so the colour table is zeroed separately.
    list.Items.ColorTable = {};
    // Items are addressed by row order; the row's own index is not read.
    for (const TSheetItem& row : items) {
        dx::TPictureCollectionItem& item = list.Items.Add();
        item.Name = row.Name;
        item.PatternWidth = row.PatternWidth;
        item.PatternHeight = row.PatternHeight;
        item.Transparent = row.Transparent;
        item.TransparentColor = row.TransparentColor;
        item.SystemMemory = false;
        const std::span<const std::uint8_t> bytes = EmbeddedPicture(row.File);
        if (bytes.empty()) {
            // The list was emptied first and this item already added, so a throw leaves it partly
            // filled.
            throw dx::EDXError(std::string("Picture not embedded: ") + row.File);
        }
        item.LoadFromMemory(bytes);
        // The drawing offsets of the game follow from these sizes.
        if (item.PictureWidth() != row.PictureWidth || item.PictureHeight() != row.PictureHeight) {
            // A 32x32 picture under a row that says 32x64 is refused as "is 32x32, expected
            // 32x64".
            throw dx::EDXError(
                std::string(row.File) + " is " + std::to_string(item.PictureWidth()) + "x" +
                std::to_string(item.PictureHeight()) + ", expected " +
                std::to_string(row.PictureWidth) + "x" + std::to_string(row.PictureHeight));
        }
    }
}

void LoadBSpr(dx::TDXImageList& list) {
    LoadImageList(list, BSprItems());
}
void LoadPSpr(dx::TDXImageList& list) {
    LoadImageList(list, PSprItems());
}
void LoadTSpr(dx::TDXImageList& list) {
    LoadImageList(list, TSprItems());
}
void LoadJSpr(dx::TDXImageList& list) {
    LoadImageList(list, JSprItems());
}

} // namespace pellory
