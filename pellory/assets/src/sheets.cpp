// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheets.h"

#include "pellory_art.h"

#include <array>
#include <string>

namespace pellory {

namespace {

using dx::RGB;

constexpr dx::TColor Black = RGB(0, 0, 0);
constexpr dx::TColor White = RGB(255, 255, 255);
constexpr dx::TColor KeyOf(art::Rgb c) {
    return RGB(c.R, c.G, c.B);
}
constexpr dx::TColor GrassKey = KeyOf(art::GrassKey);
constexpr dx::TColor BlockKey = KeyOf(art::BlockKey);
constexpr dx::TColor CapsuleKey = KeyOf(art::CapsuleKey);
constexpr dx::TColor BarKey = KeyOf(art::BarKey);

constexpr TSheetItem BSpr[] = {
    {0, "1", "bspr00.bmp", 720, 97, 72, 97, 10, true, Black},
};

constexpr TSheetItem PSpr[] = {
    {0, "S1", "pspr00.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {1, "S2", "pspr01.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {2, "S3", "pspr02.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {3, "S4", "pspr03.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {4, "S5", "pspr04.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {5, "S6", "pspr05.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {6, "S7", "pspr06.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {7, "S8", "pspr07.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {8, "S9", "pspr08.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {9, "S10", "pspr09.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {10, "S11", "pspr10.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {11, "S12", "pspr11.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {12, "S13", "pspr12.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {13, "S14", "pspr13.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {14, "S15", "pspr14.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {15, "S16", "pspr15.bmp", 32, 64, 0, 0, 1, true, GrassKey},
    {16, "W1", "pspr16.bmp", 32, 64, 0, 0, 1, true, BlockKey},
    {17, "W2", "pspr17.bmp", 32, 32, 0, 0, 1, false, Black},
    {18, "W3", "pspr18.bmp", 32, 32, 0, 0, 1, false, Black},
    {19, "W4", "pspr19.bmp", 32, 64, 0, 0, 1, true, BlockKey},
    {20, "l1", "pspr20.bmp", 96, 32, 0, 0, 1, true, CapsuleKey},
    {21, "n1", "pspr21.bmp", 24, 24, 0, 0, 1, true, BarKey},
    {22, "n2", "pspr22.bmp", 24, 24, 0, 0, 1, false, Black},
    {23, "n3", "pspr23.bmp", 24, 48, 0, 0, 1, true, BarKey},
    {24, "n4", "pspr24.bmp", 24, 48, 0, 0, 1, true, BarKey},
    {25, "n5", "pspr25.bmp", 24, 24, 0, 0, 1, true, BarKey},
};

constexpr TSheetItem TSpr[] = {
    {0, "T1", "tspr00.bmp", 168, 24, 24, 24, 7, true, Black},
    {1, "Apple", "tspr01.bmp", 192, 24, 24, 24, 8, true, Black},
    {2, "", "tspr02.bmp", 5, 5, 0, 0, 1, true, White},
    {3, "", "tspr03.bmp", 5, 5, 0, 0, 1, true, White},
    {4, "", "tspr04.bmp", 5, 5, 0, 0, 1, true, White},
    {5, "", "tspr05.bmp", 5, 5, 0, 0, 1, true, White},
};

} // namespace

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
    list.Items.Clear();
    list.Items.ColorTable = {};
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
            throw dx::EDXError(std::string("Picture not embedded: ") + row.File);
        }
        item.LoadFromMemory(bytes);
        // The drawing offsets of the game follow from these sizes.
        if (item.PictureWidth() != row.PictureWidth || item.PictureHeight() != row.PictureHeight) {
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

} // namespace pellory
