// SPDX-License-Identifier: GPL-3.0-or-later
// The game's tile pictures for the editor, decoded from the same embedded
// bytes the game draws, with the key colour made transparent.
#pragma once

#include "pellory_art.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace editor {

/// One of the game's embedded pictures by file name, with the pixels the
/// game's 16-bit surface takes for Key (pellory::art::IsKeyColour) made
/// transparent; a null image when it does not decode.
QImage GamePicture(const char* File, std::optional<pellory::art::Rgb> Key);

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
