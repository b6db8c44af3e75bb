// SPDX-License-Identifier: GPL-3.0-or-later
// The board fuzz entry without libFuzzer, for the tests: with files as
// arguments it runs each (the committed seeds, or a finding to replay);
// without, the start layout, every stored layout and inputs from a fixed seed.
#include "board_fuzz.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "quarrow_fuzz_smoke: cannot read %s\n", argv[i]);
                return 1;
            }
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            quarrow::fuzz::FuzzBoard(bytes.data(), bytes.size());
        }
        std::printf("%d inputs\n", argc - 1);
        return 0;
    }
    int runs = 0;
    for (int layout = 0; layout < 32; ++layout) {
        const std::uint8_t stored[] = {1, static_cast<std::uint8_t>(layout), 2, 0x33, 3, 0, 4, 0};
        quarrow::fuzz::FuzzBoard(stored, sizeof stored);
        ++runs;
    }
    std::mt19937 rng(20261231);
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::uint8_t> bytes(rng() % 96);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(rng());
        }
        // Half of them cells that may form a board: codes 0..14 only.
        if (i % 2 == 0) {
            for (std::size_t k = 1; k < bytes.size() && k <= 20; ++k) {
                bytes[k] = static_cast<std::uint8_t>(bytes[k] % 15);
            }
            if (!bytes.empty()) {
                bytes[0] &= 0xFE;
            }
        }
        quarrow::fuzz::FuzzBoard(bytes.data(), bytes.size());
        ++runs;
    }
    std::printf("%d inputs\n", runs);
    return 0;
}
