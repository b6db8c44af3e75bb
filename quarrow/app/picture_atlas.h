// SPDX-License-Identifier: GPL-3.0-or-later
// BITBACK as an atlas: where the empty board and each block's picture lie in
// it, and the whole window's picture composed from it for a board. The
// bitmap is decoded once, when the atlas is made; decoding it for every
// paint cost nine tenths of the repaint.
#pragma once

#include "builtin_resources.h"
#include "quarrow/cells.h"

#include <QImage>
#include <QRect>

namespace quarrow {

inline constexpr int FormWidth = 230;
inline constexpr int FormHeight = 280;
/// Window pixels from the window's edge to the board, and of a cell's side.
inline constexpr int BoardMargin = 15;
inline constexpr int CellSize = 50;

/// BITBACK's size: the block pictures on the left, the empty board right.
inline constexpr QSize AtlasSize{430, 280};
/// Where block `n`'s picture lies in BITBACK (0..9; empty rect otherwise).
QRect BlockSourceRect(int n);
/// The empty board's picture within BITBACK.
inline constexpr QRect BackgroundSourceRect{200, 0, FormWidth, FormHeight};

class TPictureAtlas {
public:
    /// Decodes `path`; throws `TResourceError` unless it is a picture of
    /// `AtlasSize`.
    explicit TPictureAtlas(const QString& path = BitbackResource);

    /// The 230 × 280 picture of `cells`: the empty board with each block's
    /// picture on its anchor, plain copies of equal-sized rectangles. `out` is
    /// reused when it already has the size and format.
    void Compose(const TCells& cells, QImage& out) const;
    QImage Compose(const TCells& cells) const;

    /// Where the picture of cell (c, r) of a consistent board comes from in
    /// BITBACK: a part of the block covering it, or the empty board there.
    static QPoint CellSource(const TCells& cells, std::int32_t c, std::int32_t r);
    const QImage& Bitmap() const { return Atlas; }

private:
    QImage Atlas;
};

/// The window's picture, kept from one draw to the next: a move changes a
/// block's old and new cells only, so only cells whose picture differs are
/// copied again (cells that are no consistent board are composed whole).
class TBoardPicture {
public:
    /// The picture of `cells`, the same pixels as `TPictureAtlas::Compose`.
    const QImage& Update(const TPictureAtlas& atlas, const TCells& cells);

private:
    QImage Picture;
    TCells Cells{};
    /// `Picture` shows `Cells`, which form a consistent board.
    bool Incremental = false;
};

} // namespace quarrow
