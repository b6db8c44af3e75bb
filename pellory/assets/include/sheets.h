// SPDX-License-Identifier: GPL-3.0-or-later
// BSpr, PSpr, TSpr and the item names are kept from the original design.
//
// The game's three image lists, as data: every item's name, picture, pattern
// layout and transparency, with the pictures embedded in the program.
//
//     pellory::LoadBSpr(BSpr);   // the walker
//     pellory::LoadPSpr(PSpr);   // the 26 tiles
//     pellory::LoadTSpr(TSpr);   // items and burst dots
//
// Items are looked up by index; the names are kept as the lists store them.
#pragma once

#include "dxdraws.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace pellory {

/// One item of an image list as the game ships it.
struct TSheetItem {
    int Index;
    /// Empty when the item has no name.
    const char* Name;
    /// The embedded picture (a 24-bit BMP).
    const char* File;
    int PictureWidth;
    int PictureHeight;
    /// 0 means the whole picture.
    int PatternWidth;
    int PatternHeight;
    int PatternCount;
    bool Transparent;
    /// Meaningful only when Transparent.
    dx::TColor TransparentColor;
};

/// `BSpr`: the walker, ten 72 x 97 patterns.
std::span<const TSheetItem> BSprItems();
/// `PSpr`: the tiles "S1".."S16", "W1".."W4", "l1", "n1".."n5".
std::span<const TSheetItem> PSprItems();
/// `TSpr`: the items "T1" and "Apple", and four 5 x 5 dots.
std::span<const TSheetItem> TSprItems();

/// `JSpr`, the journey's: "Flag" (two 32 x 64 patterns), "Post" (16 x 48:
/// dark, lit), "Backdrop" (a 128 x 128 tile of the screens) and "Marks"
/// (16 x 16: a padlock, a tick).
std::span<const TSheetItem> JSprItems();

/// The bytes of an embedded picture by file name ("pspr17.bmp"); empty if unknown.
std::span<const std::uint8_t> EmbeddedPicture(std::string_view file);

/// Replaces the list's items with these, in order, loading each picture and
/// setting its properties; the list's colour table is all zero. Raises
/// dx::EDXError if a picture is missing or its size is not the table's.
void LoadImageList(dx::TDXImageList& list, std::span<const TSheetItem> items);
void LoadBSpr(dx::TDXImageList& list);
void LoadPSpr(dx::TDXImageList& list);
void LoadTSpr(dx::TDXImageList& list);
void LoadJSpr(dx::TDXImageList& list);

} // namespace pellory
