// SPDX-License-Identifier: GPL-3.0-or-later
#include "pellory_art.h"

#include "embedded_art.h"

namespace pellory::art {

std::span<const Tile> Tiles() {
    return TileTable;
}

// Linear search for an exact, case-sensitive name, where the first match wins. The returned span
// views the embedded bytes without copying them, so the caller frees nothing.
std::span<const std::uint8_t> Picture(std::string_view File) {
    for (int i = 0; i < detail::EmbeddedFileCount; ++i) {
        const detail::EmbeddedFile& f = detail::EmbeddedFiles[i];
        if (File == f.name) {
            return {f.data, static_cast<std::size_t>(f.size)};
        }
    }
    return {};
}

} // namespace pellory::art
