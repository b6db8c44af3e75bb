// SPDX-License-Identifier: GPL-3.0-or-later
// Private to the drawing layer: how a picture's patterns are laid out for
// drawing (its opaque runs, spans and stamps), shared by the files that load
// pictures, draw them one at a time and draw swarms of their stamps.
#pragma once

#include "dxsurface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dx {

struct TPictureCollectionItem::Run {
    std::uint32_t start;
    std::uint32_t length;
};
struct TPictureCollectionItem::Span {
    std::uint32_t row;
    std::uint32_t start;
    std::uint32_t length;
    std::uint32_t pixels; // index of its first pixel in Layout::opaque
};
struct TPictureCollectionItem::Layout {
    int rawWidth = -1, rawHeight = -1; // PatternWidth/Height it was made for
    bool transparent = false;
    std::uint16_t key = 0;
    int pw = 0, ph = 0, columns = 0, count = 0;
    std::vector<Run> runs;
    std::vector<std::uint32_t> origins; // per pattern: x, y of its top-left in the picture
    std::vector<std::uint32_t> rowRuns; // runs of pattern n, row r: [rowRuns[n*ph+r], next)
    // Keyed patterns at most MaskedWidth wide as one block of 8 pixels a
    // row, padded, with a mask of their opaque pixels: drawn where they lie
    // wholly on the surface by one masked write a row, which for so narrow a
    // picture costs less than copying its runs.
    int blocks = 0;                          // 1: a masked copy exists; 0: none
    std::vector<std::uint16_t> maskedPixels; // pattern n, row r: [(n*ph+r)*8]
    std::vector<std::uint16_t> masks;        // same layout: 0xFFFF where opaque
    std::vector<std::uint8_t> maskBits;      // pattern n, row r: [n*ph+r], bit k: pixel k opaque
    // Pattern n's stamp: [2n] its first row with an opaque pixel, [2n+1] the
    // rows from there to its last such row.
    std::vector<std::int32_t> stampRows;
    // Every transparent pattern's opaque runs as spans over its opaque
    // pixels packed in row order: drawn where the pattern lies wholly on
    // the surface by plain stores, with no read of the destination.
    std::vector<Span> spans; // pattern n: [spanStart[n], spanStart[n + 1])
    std::vector<std::uint32_t> spanStart;
    std::vector<std::uint16_t> opaque; // the spans' pixels, one after another
};

inline const TPictureCollectionItem::Layout& TPictureCollectionItem::CurrentLayout() const {
    if (layoutValid_ && layout_->rawWidth == PatternWidth && layout_->rawHeight == PatternHeight &&
        layout_->transparent == Transparent &&
        (!Transparent || layout_->key == ColorTo565(TransparentColor))) {
        return *layout_;
    }
    return RebuildLayout();
}

inline TPictureCollectionItem::TStamp TPictureCollectionItem::StampOf(const Layout& l, int n) {
    const int top = l.stampRows[2 * static_cast<std::size_t>(n)];
    const int rows = l.stampRows[2 * static_cast<std::size_t>(n) + 1];
    const std::size_t first = static_cast<std::size_t>(n) * l.ph + static_cast<std::size_t>(top);
    return {l.maskedPixels.data() + first * 8, l.masks.data() + first * 8,
            l.maskBits.data() + first, top, rows};
}

/// The stamp's rows from `at` on (its row `top` there); every one lies on
/// the surface. Stored under the mask where the processor can, else merged.
void DrawStamp(const TPictureCollectionItem::TStamp& stamp, std::uint16_t* at,
               std::ptrdiff_t pitch);

} // namespace dx
