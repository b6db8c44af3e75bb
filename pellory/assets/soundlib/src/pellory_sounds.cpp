// SPDX-License-Identifier: GPL-3.0-or-later
#include "pellory_sounds.h"

#include "embedded_sounds.h"

namespace pellory::sound {

// Finds an effect's embedded wave by comparing its table file name with each embedded name in
// turn; no match gives an empty span, and nothing is copied.
std::span<const std::uint8_t> EffectWave(Effect Which) {
    const std::string_view file = EffectTable[static_cast<std::size_t>(Which)].File;
    for (int i = 0; i < detail::EmbeddedSoundCount; ++i) {
        const detail::EmbeddedSound& s = detail::EmbeddedSounds[i];
        if (file == s.name) {
            return {s.data, static_cast<std::size_t>(s.size)};
        }
    }
    return {};
}

} // namespace pellory::sound
