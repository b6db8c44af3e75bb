// SPDX-License-Identifier: GPL-3.0-or-later
// For the real-window sound test: says where an effect's samples stand in a
// raw mix that SDL's disk audio driver wrote (16-bit mono).
//
//     sound_find MIX.raw EFFECT-FILE   (for example jump.wav)
//
// Prints the sample offset and exits 0 when found, exits 1 when not.
#include "pellory_sounds.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sound_find MIX.raw EFFECT-FILE\n");
        return 2;
    }
    std::span<const std::uint8_t> wave;
    for (const auto& e : pellory::sound::EffectTable) {
        if (e.File == std::string_view(argv[2])) {
            wave = pellory::sound::EffectWave(e.Which);
        }
    }
    if (wave.size() <= 44) {
        std::fprintf(stderr, "sound_find: no effect %s\n", argv[2]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> mix((std::istreambuf_iterator<char>(in)), {});
    // The first 400 samples after the effect's silent start, as bytes: a
    // sound mixed alone on a voice at full volume arrives unchanged.
    std::size_t first = 44;
    while (first + 1 < wave.size() && wave[first] == 0 && wave[first + 1] == 0) {
        first += 2;
    }
    const std::size_t length = std::min<std::size_t>(800, wave.size() - first);
    const auto at =
        std::search(mix.begin(), mix.end(), wave.begin() + static_cast<long>(first),
                    wave.begin() + static_cast<long>(first + length),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    if (at == mix.end() || (at - mix.begin()) % 2 != 0) {
        std::printf("%s not heard in %s (%zu samples)\n", argv[2], argv[1], mix.size() / 2);
        return 1;
    }
    std::printf("%s heard at sample %ld\n", argv[2], static_cast<long>((at - mix.begin()) / 2));
    return 0;
}
