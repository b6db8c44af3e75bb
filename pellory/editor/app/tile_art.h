// SPDX-License-Identifier: GPL-3.0-or-later
// The game's tile pictures for the editor, decoded from the same embedded
// bytes the game draws, with the key colour made transparent.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace editor {

class TileArt {
public:
    /// Decodes all 26 tiles. A picture that does not decode stays null.
    TileArt();
    /// The tile at Index, or a null image outside 0..25.
    const QImage& Tile(int Index) const;
    QString Name(int Index) const;
    int Count() const { return static_cast<int>(Tiles_.size()); }

private:
    std::vector<QImage> Tiles_;
    QImage None_;
};

} // namespace editor
