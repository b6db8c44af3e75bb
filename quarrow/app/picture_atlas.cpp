// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_atlas.h"

#include <algorithm>
#include <cstring>

namespace quarrow {

// Builds the window's picture by copying rectangles out of one decoded bitmap. Compose lays down
// the empty board and then each block, while TBoardPicture::Update asks CellSource where each
// cell's pixels come from, before and after a change, and copies just the cells whose source
// differs. Both ways must give the same pixels, so both take their positions from BlockSourceRect
// and BackgroundSourceRect. Update falls back to Compose on its first call and whenever the old or
// new board is inconsistent.
QRect BlockSourceRect(int n) {
    switch (n) {
    case 1:
        return {50, 0, 100, 100};
    case 2:
        return {0, 0, 50, 100};
    case 3:
        return {150, 0, 50, 100};
    case 4:
        return {0, 100, 50, 100};
    case 5:
        return {150, 100, 50, 100};
    case 6:
        return {50, 100, 100, 50};
    case 0:
    case 7:
    case 8:
    case 9:
        return {0, 200, 50, 50};
    default:
        return {};
    }
}

TPictureAtlas::TPictureAtlas(const QString& path) {
    // This comes first because the source rectangles are fixed and CopyRect does no bounds check:
    // they need the full 430 by 280 pixels.
    CheckPicture(path, AtlasSize);
    // One pixel format for the atlas and the picture, so that every copy is a
    // plain copy of rows (a 24-bit bitmap loses nothing in it).
    Atlas = QImage(path).convertToFormat(QImage::Format_RGB32);
}

namespace {

void CopyRect(const QImage& from, const QRect& src, QImage& to, QPoint at) {
    // Four bytes a pixel holds only for 32-bit formats, so both images must be Format_RGB32.
    const auto bytes = static_cast<std::size_t>(src.width()) * 4;
    for (int y = 0; y < src.height(); ++y) {
        std::memcpy(to.scanLine(at.y() + y) + static_cast<std::ptrdiff_t>(at.x()) * 4,
                    from.constScanLine(src.y() + y) + static_cast<std::ptrdiff_t>(src.x()) * 4,
                    bytes);
    }
}

} // namespace

void TPictureAtlas::Compose(const TCells& cells, QImage& out) const {
    if (out.size() != QSize(FormWidth, FormHeight) || out.format() != QImage::Format_RGB32) {
        out = QImage(FormWidth, FormHeight, QImage::Format_RGB32);
    }
    // The background covers the whole picture, so it also wipes blocks left in a reused image and
    // has to go first.
    CopyRect(Atlas, BackgroundSourceRect, out, QPoint(0, 0));
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            const std::int32_t n = cells[c][r];
            if (!IsBlockNumber(n)) {
                continue;
            }
            // A block reaching past the board (only on cells that are no
            // board) is cut at the picture's edge.
            const QRect src = BlockSourceRect(n);
            const QPoint at(CellSize * c + BoardMargin, CellSize * r + BoardMargin);
            // A block 100 wide in column 3 starts at x = 165 and would end at 265; the
            // intersection leaves 65 pixels. The start is never negative, so only the size
            // changes.
            const QRect fits = QRect(at, src.size()) & QRect(0, 0, FormWidth, FormHeight);
            CopyRect(Atlas, QRect(src.topLeft(), fits.size()), out, at);
        }
    }
}

QImage TPictureAtlas::Compose(const TCells& cells) const {
    QImage out;
    Compose(cells, out);
    return out;
}

QPoint TPictureAtlas::CellSource(const TCells& cells, std::int32_t c, std::int32_t r) {
    // On a consistent board a covered cell's anchor is up, left or up-left
    // of it, within the block's size.
    for (std::int32_t ac = std::max(0, c - 1); ac <= c; ++ac) {
        for (std::int32_t ar = std::max(0, r - 1); ar <= r; ++ar) {
            const std::int32_t n = cells[ac][ar];
            if (!IsBlockNumber(n)) {
                continue;
            }
            const TBlockSize size = BlockSize(n);
            // If block 1 covers two by two cells from (1, 0), cell (2, 1) is one right and one
            // down, giving (50, 0) + (50, 50) = (100, 50).
            if (c < ac + size.Width && r < ar + size.Height) {
                return BlockSourceRect(n).topLeft() +
                       QPoint(CellSize * (c - ac), CellSize * (r - ar));
            }
        }
    }
    return BackgroundSourceRect.topLeft() +
           QPoint(BoardMargin + CellSize * c, BoardMargin + CellSize * r);
}

const QImage& TBoardPicture::Update(const TPictureAtlas& atlas, const TCells& cells) {
    const bool consistent = BoardInconsistency(cells).empty();
    // Incremental starts false, so the first call allocates and fills Picture.
    if (!consistent || !Incremental) {
        atlas.Compose(cells, Picture);
    } else {
        for (std::int32_t c = 0; c < BoardColumns; ++c) {
            for (std::int32_t r = 0; r < BoardRows; ++r) {
                const QPoint from = TPictureAtlas::CellSource(cells, c, r);
                // Equal sources mean equal pixels only while every call passes the same atlas.
                if (from != TPictureAtlas::CellSource(Cells, c, r)) {
                    CopyRect(atlas.Bitmap(), QRect(from, QSize(CellSize, CellSize)), Picture,
                             QPoint(BoardMargin + CellSize * c, BoardMargin + CellSize * r));
                }
            }
        }
    }
    // Cells must match what Picture now shows, or the next comparison would miss changed cells.
    std::copy(&cells[0][0], &cells[0][0] + BoardColumns * BoardRows, &Cells[0][0]);
    Incremental = consistent;
    return Picture;
}

} // namespace quarrow
