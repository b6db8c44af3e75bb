// SPDX-License-Identifier: GPL-3.0-or-later
// What must hold of the board after every event, whatever the user did: the
// ten blocks each once, with their shapes, inside the board and apart; their
// other cells covered; exactly two empty cells; nothing else in any cell; the
// move flags 0 or 1. And between two events at most one block moved, by one
// cell, unless the board was set back to the start.
#pragma once

#include "quarrow/board.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace quarrow::proof {

/// The anchor of every block, or (-1, -1) when absent.
struct TAnchors {
    std::array<std::int32_t, 10> Column;
    std::array<std::int32_t, 10> Row;
    bool operator==(const TAnchors&) const = default;
};

inline std::string CellText(std::int32_t c, std::int32_t r) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about
    // "(" + std::to_string(c) at -O2.
    std::string text(1, '(');
    text += std::to_string(c);
    text += ", ";
    text += std::to_string(r);
    text += ')';
    return text;
}

/// Empty when the board is consistent, else the first fault found.
inline std::string BoardFault(const TPuzzleBoard& b, TAnchors* anchorsOut = nullptr) {
    std::array<std::array<std::int32_t, BoardRows>, BoardColumns> owner{};
    for (auto& column : owner) {
        column.fill(-1);
    }
    TAnchors anchors{};
    anchors.Column.fill(-1);
    anchors.Row.fill(-1);
    for (std::int32_t c = 0; c < BoardColumns; ++c) {
        for (std::int32_t r = 0; r < BoardRows; ++r) {
            const std::int32_t v = b.Board[c][r];
            if (!IsBlockNumber(v)) {
                if (v != CellCovered && v != CellEmpty) {
                    return "cell " + CellText(c, r) + " holds " + std::to_string(v);
                }
                continue;
            }
            const auto n = static_cast<std::size_t>(v);
            if (anchors.Column[n] >= 0) {
                return "block " + std::to_string(v) + " at " +
                       CellText(anchors.Column[n], anchors.Row[n]) + " and " + CellText(c, r);
            }
            anchors.Column[n] = c;
            anchors.Row[n] = r;
            const TBlockSize size = BlockSize(v);
            for (std::int32_t i = 0; i < size.Width; ++i) {
                for (std::int32_t j = 0; j < size.Height; ++j) {
                    if (!IsOnBoard(c + i, r + j)) {
                        return "block " + std::to_string(v) + " at " + CellText(c, r) +
                               " sticks out of the board";
                    }
                    auto& o =
                        owner[static_cast<std::size_t>(c + i)][static_cast<std::size_t>(r + j)];
                    if (o >= 0) {
                        return "blocks " + std::to_string(o) + " and " + std::to_string(v) +
                               " overlap at " + CellText(c + i, r + j);
                    }
                    o = v;
                    if ((i != 0 || j != 0) && b.Board[c + i][r + j] != CellCovered) {
                        return "cell " + CellText(c + i, r + j) + " of block " + std::to_string(v) +
                               " holds " + std::to_string(b.Board[c + i][r + j]);
                    }
                }
            }
        }
    }
    for (std::size_t n = 0; n < 10; ++n) {
        if (anchors.Column[n] < 0) {
            return "block " + std::to_string(n) + " is missing";
        }
    }
    int empty = 0;
    for (std::int32_t c = 0; c < BoardColumns; ++c) {
        for (std::int32_t r = 0; r < BoardRows; ++r) {
            const std::int32_t v = b.Board[c][r];
            const std::int32_t o = owner[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            if (v == CellEmpty) {
                ++empty;
            } else if (v == CellCovered && o < 0) {
                return "cell " + CellText(c, r) + " is covered by no block";
            }
        }
    }
    if (empty != 2) {
        return std::to_string(empty) + " empty cells";
    }
    for (const std::int32_t flag : {b.CanMoveRight, b.CanMoveUp, b.CanMoveLeft, b.CanMoveDown}) {
        if (flag != 0 && flag != 1) {
            return "a move flag holds " + std::to_string(flag);
        }
    }
    if (anchorsOut != nullptr) {
        *anchorsOut = anchors;
    }
    return {};
}

/// The anchors of the start layout.
inline TAnchors StartAnchors() {
    // Blocks 0..9: 0 at (3, 4), 1 at (1, 0), 2 at (0, 0), 3 at (3, 0), 4 at
    // (0, 2), 5 at (3, 2), 6 at (1, 2), 7 at (0, 4), 8 at (1, 3), 9 at (2, 3).
    return {{3, 1, 0, 3, 0, 3, 1, 0, 1, 2}, {4, 0, 0, 0, 2, 2, 2, 4, 3, 3}};
}

/// Empty when `after` follows from `before` by at most `Steps` moves of one
/// cell (one per release: a double click has two), or is the start layout (a
/// restart, the demo's start, a win).
inline std::string StepFault(const TAnchors& before, const TAnchors& after, int Steps = 1) {
    if (after == StartAnchors()) {
        return {};
    }
    int moved = 0;
    for (std::size_t n = 0; n < 10; ++n) {
        const std::int32_t d =
            std::abs(after.Column[n] - before.Column[n]) + std::abs(after.Row[n] - before.Row[n]);
        if (d > Steps) {
            return "block " + std::to_string(n) + " jumped from " +
                   CellText(before.Column[n], before.Row[n]) + " to " +
                   CellText(after.Column[n], after.Row[n]);
        }
        moved += d;
    }
    if (moved > Steps) {
        return std::to_string(moved) + " cells moved in one event";
    }
    return {};
}

/// A click a player would aim: a press on a cell beside one of the empty
/// cells and the release on the empty cell, as window pixels (anywhere in
/// each cell). False when no empty cell has a neighbour on the board, which
/// a consistent board never has.
template <class Rng>
bool AimAtEmptyCell(const TPuzzleBoard& b, Rng& rng, int& x, int& y, int& rx, int& ry) {
    std::int32_t empties[2][2];
    int n = 0;
    for (std::int32_t c = 0; c < BoardColumns; ++c) {
        for (std::int32_t r = 0; r < BoardRows; ++r) {
            if (b.Board[c][r] == CellEmpty && n < 2) {
                empties[n][0] = c;
                empties[n][1] = r;
                ++n;
            }
        }
    }
    if (n == 0) {
        return false;
    }
    const auto* e = empties[rng() % static_cast<unsigned>(n)];
    static const int dc[] = {1, -1, 0, 0};
    static const int dr[] = {0, 0, 1, -1};
    for (int tries = 0; tries < 8; ++tries) {
        const std::size_t d = rng() % 4;
        const std::int32_t c = e[0] + dc[d];
        const std::int32_t r = e[1] + dr[d];
        if (!IsOnBoard(c, r)) {
            continue;
        }
        const auto pixel = [&rng](std::int32_t cell) {
            return 15 + 50 * cell + static_cast<int>(rng() % 50);
        };
        x = pixel(c);
        y = pixel(r);
        rx = pixel(e[0]);
        ry = pixel(e[1]);
        return true;
    }
    return false;
}

} // namespace quarrow::proof
