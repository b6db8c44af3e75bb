// SPDX-License-Identifier: GPL-3.0-or-later
// Finds candidate start layouts for the table in layouts.cpp: places the ten
// blocks at random (the big block in the top two rows, away from the exit),
// solves each placement and prints, for each length of shortest solution
// met, one layout that needs it. The chosen ones are copied into the table
// by hand; the rules' tests check every stored length again.
//
//   quarrow_layout_search [--tries N] [--seed S]
#include "quarrow/layouts.h"
#include "quarrow/solver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>

using namespace quarrow;

namespace {

bool Place(TCells& cells, std::mt19937& rng) {
    for (auto& column : cells) {
        for (auto& cell : column) {
            cell = CellEmpty;
        }
    }
    // Largest first, so that the small ones fill what is left.
    for (const std::int32_t n : {1, 6, 2, 3, 4, 5, 0, 7, 8, 9}) {
        const TBlockSize size = BlockSize(n);
        bool placed = false;
        for (int tries = 0; tries < 200 && !placed; ++tries) {
            const std::int32_t c = static_cast<std::int32_t>(rng() % BoardColumns);
            const std::int32_t r = static_cast<std::int32_t>(
                n == 1 ? rng() % 2 : rng() % static_cast<unsigned>(BoardRows));
            bool free = IsOnBoard(c + size.Width - 1, r + size.Height - 1);
            for (std::int32_t i = 0; i < size.Width && free; ++i) {
                for (std::int32_t j = 0; j < size.Height && free; ++j) {
                    free = cells[c + i][r + j] == CellEmpty;
                }
            }
            if (free) {
                for (std::int32_t i = 0; i < size.Width; ++i) {
                    for (std::int32_t j = 0; j < size.Height; ++j) {
                        cells[c + i][r + j] = CellCovered;
                    }
                }
                cells[c][r] = n;
                placed = true;
            }
        }
        if (!placed) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    long tries = 20000;
    std::uint32_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tries") == 0) {
            tries = std::atol(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--seed") == 0) {
            seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        }
    }
    std::mt19937 rng(seed);
    std::map<std::size_t, std::string> byLength;
    long unsolvable = 0;
    for (long t = 0; t < tries; ++t) {
        TCells cells{};
        if (!Place(cells, rng)) {
            continue;
        }
        const TSolution s = Solve(cells);
        if (s.Status != TSolution::TStatus::Found) {
            ++unsolvable;
            continue;
        }
        std::string rows = LayoutRows(cells);
        std::string flat;
        for (const char ch : rows) {
            if (ch != ' ' && ch != '\n') {
                flat += ch;
            }
        }
        byLength.emplace(s.Moves.size(), flat);
    }
    for (const auto& [length, cells] : byLength) {
        std::printf("%zu %s\n", length, cells.c_str());
    }
    std::fprintf(stderr, "%ld unsolvable\n", unsolvable);
    return 0;
}
