// SPDX-License-Identifier: GPL-3.0-or-later
// Image lists: loading a picture, cutting it into patterns and working out
// the layout its patterns are drawn from.
#include "dxsurface.h"

#include "picture_layout.h"
#include "whole_file.h"

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace dx {

// Keeps a decoded picture together with a layout derived from it: pattern origins and, for
// transparent pictures, the opaque pixels in the forms that drawing uses. Loading replaces the
// pixels and marks the layout stale; RebuildLayout derives it again from the pixels, the pattern
// size and the transparency settings. Pattern queries go through CurrentLayout, so they describe
// the same cutting that Draw uses. The collection owns its items and finds them by index or by
// name.
TPictureCollectionItem::TPictureCollectionItem() : layout_(std::make_unique<Layout>()) {}

// Defined here, where picture_layout.h is included, because unique_ptr needs the complete Layout
// to delete it.
TPictureCollectionItem::~TPictureCollectionItem() = default;

void TPictureCollectionItem::LoadFromMemory(std::span<const std::uint8_t> bmp) {
    // Converted once here, so drawing is a plain 16-bit copy.
    TDecodedPicture decoded = DecodeBmp(bmp);
    // DecodeBmp throws before any member is touched, so a failed load leaves the earlier picture
    // and layout in place.
    pictureWidth_ = decoded.Width;
    pictureHeight_ = decoded.Height;
    picture_ = std::move(decoded.Pixels);
    hasPicture_ = true;
    layoutValid_ = false;
}

void TPictureCollectionItem::LoadFromFile(const std::string& path) {
    // A pipe or a device is never read, and no file costs more than the
    // largest picture.
    const pellory::WholeFile file =
        pellory::ReadWholeFile(path, MaxPictureFileSize, pellory::FileKinds::RegularOnly);
    // Only builds the error; each caller throws it, so the control flow stays visible there.
    const auto cannot = [&path](const std::string& why) {
        return EDXError("Cannot open file \"" + path + "\": " + why);
    };
    if (file.NotRegular) {
        throw cannot("it is " + file.Kind + ", not a regular file");
    }
    if (file.Error != 0) {
        throw cannot(std::strerror(file.Error));
    }
    // DecodeBmp sets no upper limit on the length of its input, so this one applies to files
    // alone.
    if (file.Bytes.size() > MaxPictureFileSize) {
        throw cannot("larger than a picture can be");
    }
    LoadFromMemory(file.Bytes);
}

const TPictureCollectionItem::Layout& TPictureCollectionItem::RebuildLayout() const {
    // Compared as RGB565, like the stored pixels, so near colours count as the key too: RGB(255,
    // 0, 255) and RGB(248, 3, 248) both give 0xF81F.
    const std::uint16_t key = ColorTo565(TransparentColor);
    Layout& l = *layout_;
    // The same object is refilled, so a reference obtained earlier sees the new contents.
    l = Layout{};
    l.rawWidth = PatternWidth;
    l.rawHeight = PatternHeight;
    l.transparent = Transparent;
    l.key = key;
    // Set ahead of the early returns: a layout without patterns is a valid result too.
    layoutValid_ = true;
    l.pw = Width();
    l.ph = Height();
    if (!hasPicture_ || l.pw <= 0 || l.ph <= 0) {
        return l;
    }
    // Only whole patterns count: a 100x64 picture cut at 32x32 has 3 columns and 2 rows, so 6
    // patterns, and its last 4 pixel columns go unused. A pattern wider than the picture gives 0
    // columns and a count of 0, so the loop below never divides by zero.
    l.columns = PictureWidth() / l.pw;
    l.count = l.columns * (PictureHeight() / l.ph);
    l.origins.reserve(static_cast<std::size_t>(l.count) * 2);
    for (int n = 0; n < l.count; ++n) {
        // Two entries a pattern, x then y: in that example pattern 4 starts at (32, 32), stored at
        // indexes 8 and 9.
        l.origins.push_back(static_cast<std::uint32_t>((n % l.columns) * l.pw));
        l.origins.push_back(static_cast<std::uint32_t>((n / l.columns) * l.ph));
    }
    if (!Transparent) {
        return l;
    }
    // Runs of pixels that are not the key, per pattern row: drawing then
    // only stores, never reads the destination or compares pixels.
    l.rowRuns.reserve(static_cast<std::size_t>(l.count) * l.ph + 1);
    l.spanStart.reserve(static_cast<std::size_t>(l.count) + 1);
    for (int n = 0; n < l.count; ++n) {
        const int sx = static_cast<int>(l.origins[2 * n]);
        const int sy = static_cast<int>(l.origins[2 * n + 1]);
        l.spanStart.push_back(static_cast<std::uint32_t>(l.spans.size()));
        for (int r = 0; r < l.ph; ++r) {
            l.rowRuns.push_back(static_cast<std::uint32_t>(l.runs.size()));
            int x = 0;
            while (x < l.pw) {
                while (x < l.pw && PicturePixel(sx + x, sy + r) == key) {
                    ++x;
                }
                const int start = x;
                while (x < l.pw && PicturePixel(sx + x, sy + r) != key) {
                    ++x;
                }
                // A row ending in key pixels leaves an empty run here, which is dropped. With K as
                // the key, the row K K A B K C gives the runs (2, 2) and (5, 1).
                if (x > start) {
                    l.runs.push_back(
                        {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(x - start)});
                    // The offset into opaque is taken before this run's pixels are appended, so it
                    // points at the first of them.
                    l.spans.push_back({static_cast<std::uint32_t>(r),
                                       static_cast<std::uint32_t>(start),
                                       static_cast<std::uint32_t>(x - start),
                                       static_cast<std::uint32_t>(l.opaque.size())});
                    for (int c = start; c < x; ++c) {
                        l.opaque.push_back(PicturePixel(sx + c, sy + r));
                    }
                }
            }
        }
    }
    // Closing entries: a row or pattern ends where the next one begins, and drawing reads index +
    // 1 even for the last.
    l.rowRuns.push_back(static_cast<std::uint32_t>(l.runs.size()));
    l.spanStart.push_back(static_cast<std::uint32_t>(l.spans.size()));
    if (l.pw <= MaskedWidth) {
        // Rounded up to whole 8-pixel blocks, so a width of 5 takes one. Draw takes the masked
        // path only when this is above zero.
        l.blocks = (l.pw + 7) / 8;
        const std::size_t size = static_cast<std::size_t>(l.count) * l.ph * l.blocks * 8;
        l.maskedPixels.assign(size, 0);
        l.masks.assign(size, 0);
        l.maskBits.assign(static_cast<std::size_t>(l.count) * l.ph, 0);
        l.stampRows.assign(static_cast<std::size_t>(l.count) * 2, 0);
        for (int n = 0; n < l.count; ++n) {
            const int sx = static_cast<int>(l.origins[2 * n]);
            const int sy = static_cast<int>(l.origins[2 * n + 1]);
            for (int r = 0; r < l.ph; ++r) {
                // Rows of all patterns lie one after another: pattern 2, row 3, with ph = 10 and
                // one block starts at 23 * 8 = 184. Columns past pw keep a zero mask.
                const std::size_t at = (static_cast<std::size_t>(n) * l.ph + r) * l.blocks * 8;
                for (int c = 0; c < l.pw; ++c) {
                    const std::uint16_t p = PicturePixel(sx + c, sy + r);
                    if (p != key) {
                        l.maskedPixels[at + c] = p;
                        l.masks[at + c] = 0xFFFF;
                        // One bit a column, lowest bit leftmost; the byte has room for columns 0
                        // to 7 only.
                        l.maskBits[static_cast<std::size_t>(n) * l.ph + r] |=
                            static_cast<std::uint8_t>(1u << c);
                    }
                }
            }
        }
        // Blank rows above the first opaque one and below the last are left
        // out of the pattern's stamp.
        for (int n = 0; n < l.count; ++n) {
            const std::uint8_t* bits = l.maskBits.data() + static_cast<std::size_t>(n) * l.ph;
            int top = 0;
            int bottom = l.ph;
            while (top < bottom && bits[top] == 0) {
                ++top;
            }
            while (bottom > top && bits[bottom - 1] == 0) {
                --bottom;
            }
            // First row and row count: with ph = 8 and opaque rows 2 to 5, this stores 2 and 4. A
            // blank pattern gets a count of 0.
            l.stampRows[2 * static_cast<std::size_t>(n)] = top;
            l.stampRows[2 * static_cast<std::size_t>(n) + 1] = bottom - top;
        }
    }
    return l;
}

int TPictureCollectionItem::PatternCount() const {
    return CurrentLayout().count;
}

TRect TPictureCollectionItem::PatternRect(int n) const {
    const Layout& l = CurrentLayout();
    // An unknown pattern gives an all-zero rectangle instead of an error.
    if (n < 0 || n >= l.count) {
        return {};
    }
    const int x = static_cast<int>(l.origins[2 * n]);
    const int y = static_cast<int>(l.origins[2 * n + 1]);
    return {x, y, x + l.pw, y + l.ph};
}

std::uint16_t TPictureCollectionItem::PicturePixel(int x, int y) const {
    // Outside the picture, or without one, the result is 0, which is also the value of black.
    if (!hasPicture_ || x < 0 || y < 0 || x >= pictureWidth_ || y >= pictureHeight_) {
        return 0;
    }
    return picture_[static_cast<std::size_t>(y) * static_cast<std::size_t>(pictureWidth_) +
                    static_cast<std::size_t>(x)];
}

TPictureCollectionItem& TPictureCollection::Add() {
    // Each item has its own allocation, so the returned reference survives later additions.
    items_.push_back(std::make_unique<TPictureCollectionItem>());
    return *items_.back();
}

TPictureCollectionItem& TPictureCollection::operator[](int i) {
    if (i < 0 || i >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
    return *items_[static_cast<std::size_t>(i)];
}

const TPictureCollectionItem& TPictureCollection::operator[](int i) const {
    // The const_cast only shares the bounds check; the other overload modifies nothing.
    return const_cast<TPictureCollection&>(*this)[i];
}

TPictureCollectionItem* TPictureCollection::Find(std::string_view name) {
    for (auto& item : items_) {
        // With duplicate names the earliest item wins. The collection keeps ownership of what it
        // returns.
        if (item->Name == name) {
            return item.get();
        }
    }
    return nullptr;
}

} // namespace dx
