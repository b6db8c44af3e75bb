// SPDX-License-Identifier: GPL-3.0-or-later
// For the real-window sound test: says where an effect's samples stand in a
// raw mix that SDL's disk audio driver wrote (16-bit mono).
//
//     sound_find MIX.raw EFFECT-FILE [TIMES [whole]]   (for example jump.wav 2)
//
// Prints where it starts and exits 0 when the effect is heard at least TIMES
// times (default once), and with "whole" only once the mix holds all of the
// last of them (so a sound made next cannot be mixed over it); exits 1 when
// not.
#include "pellory_sounds.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5 || (argc == 5 && std::string_view(argv[4]) != "whole")) {
        std::fprintf(stderr, "usage: sound_find MIX.raw EFFECT-FILE [TIMES [whole]]\n");
        return 2;
    }
    const bool whole = argc == 5;
    const long times = argc >= 4 ? std::strtol(argv[3], nullptr, 10) : 1;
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
    std::vector<long> heard;
    for (auto from = mix.begin();;) {
        const auto at =
            std::search(from, mix.end(), wave.begin() + static_cast<long>(first),
                        wave.begin() + static_cast<long>(first + length),
                        [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
        if (at == mix.end()) {
            break;
        }
        // Only on a sample's first byte.
        if ((at - mix.begin()) % 2 == 0) {
            heard.push_back(static_cast<long>((at - mix.begin()) / 2));
        }
        from = at + 1;
    }
    if (static_cast<long>(heard.size()) < times) {
        std::printf("%s heard %zu times, not %ld, in %s (%zu samples)\n", argv[2], heard.size(),
                    times, argv[1], mix.size() / 2);
        return 1;
    }
    const long samples = static_cast<long>((wave.size() - 44) / 2);
    if (whole && static_cast<long>(mix.size() / 2) < heard.back() + samples) {
        std::printf("%s heard %zu times, the last not yet whole\n", argv[2], heard.size());
        return 1;
    }
    std::printf("%s heard %zu times, first at sample %ld\n", argv[2], heard.size(), heard[0]);
    return 0;
}
