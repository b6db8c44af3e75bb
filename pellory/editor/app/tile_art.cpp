// SPDX-License-Identifier: GPL-3.0-or-later
#include "tile_art.h"

namespace editor {

QImage GamePicture(const char* File, std::optional<pellory::art::Rgb> Key) {
    const auto bytes = pellory::art::Picture(File);
    // Converted to 32 bits a pixel so that the loop below can read and write each row as QRgb
    // values.
    QImage img = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without a Key the picture keeps every pixel as decoded.
    if (img.isNull() || !Key) {
        return img;
    }
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const pellory::art::Rgb pixel{static_cast<std::uint8_t>(qRed(row[x])),
                                          static_cast<std::uint8_t>(qGreen(row[x])),
                                          static_cast<std::uint8_t>(qBlue(row[x]))};
            if (pellory::art::IsKeyColour(pixel, *Key)) {
                // In a premultiplied format a fully transparent pixel has zero colour channels
                // too, so the whole value is cleared, not just its alpha.
                row[x] = 0;
            }
        }
    }
    return img;
}

TileArt::TileArt() {
    // A picture that fails to decode is still pushed, so positions in Tiles_ match those in
    // pellory::art::Tiles().
    for (const pellory::art::Tile& t : pellory::art::Tiles()) {
        Tiles_.push_back(GamePicture(t.File, t.Key));
    }
}

const QImage& TileArt::Tile(int Index) const {
    // None_ is a member, so the returned reference stays valid as long as this TileArt.
    if (Index < 0 || Index >= Count()) {
        return None_;
    }
    return Tiles_[static_cast<std::size_t>(Index)];
}

QString TileArt::Name(int Index) const {
    const auto tiles = pellory::art::Tiles();
    // An index outside the table gives its number as text: 30 gives "30", -1 gives "-1".
    if (Index < 0 || Index >= static_cast<int>(tiles.size())) {
        return QString::number(Index);
    }
    return QString::fromLatin1(tiles[static_cast<std::size_t>(Index)].Name);
}

} // namespace editor
