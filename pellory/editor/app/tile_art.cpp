// SPDX-License-Identifier: GPL-3.0-or-later
#include "tile_art.h"

#include "pellory_art.h"

namespace editor {

namespace {

// The game draws at 16 bits a pixel (RGB565), where colours next to the key
// collapse onto it; compare as the game does so the editor hides the same
// pixels.
quint16 To565(int R, int G, int B) {
    return static_cast<quint16>(((R >> 3) << 11) | ((G >> 2) << 5) | (B >> 3));
}

} // namespace

TileArt::TileArt() {
    for (const pellory::art::Tile& t : pellory::art::Tiles()) {
        const auto bytes = pellory::art::Picture(t.File);
        QImage img = QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "BMP")
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!img.isNull() && t.Key) {
            const quint16 key = To565(t.Key->R, t.Key->G, t.Key->B);
            for (int y = 0; y < img.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    if (To565(qRed(row[x]), qGreen(row[x]), qBlue(row[x])) == key) {
                        row[x] = 0;
                    }
                }
            }
        }
        Tiles_.push_back(img);
    }
}

const QImage& TileArt::Tile(int Index) const {
    if (Index < 0 || Index >= Count()) {
        return None_;
    }
    return Tiles_[static_cast<std::size_t>(Index)];
}

QString TileArt::Name(int Index) const {
    const auto tiles = pellory::art::Tiles();
    if (Index < 0 || Index >= static_cast<int>(tiles.size())) {
        return QString::number(Index);
    }
    return QString::fromLatin1(tiles[static_cast<std::size_t>(Index)].Name);
}

} // namespace editor
