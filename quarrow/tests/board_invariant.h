// SPDX-License-Identifier: GPL-3.0-or-later
// What must hold of the board after every event, whatever the user did: the
// rules' own consistency check with all ten blocks (each once, with their
// shapes, inside the board and apart; their other cells covered; so exactly
// two empty cells; nothing else in any cell), and the move flags 0 or 1. And between two events at
// most one block moved, by one cell, unless the board was set back to the start.
#pragma once

#include "puzzle_window.h"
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

/// Empty when the board is consistent, else the first fault found.
inline std::string BoardFault(const TPuzzleBoard& b, TAnchors* anchorsOut = nullptr) {
    if (std::string fault = BoardInconsistency(b.Board, TCompleteness::AllBlocks); !fault.empty()) {
        return fault;
    }
    for (const std::int32_t flag : {b.CanMoveRight, b.CanMoveUp, b.CanMoveLeft, b.CanMoveDown}) {
        if (flag != 0 && flag != 1) {
            return "a move flag holds " + std::to_string(flag);
        }
    }
    if (anchorsOut != nullptr) {
        for (std::int32_t n = 0; n < BlockCount; ++n) {
            const auto i = static_cast<std::size_t>(n);
            b.FindAnchor(n, anchorsOut->Column[i], anchorsOut->Row[i]);
        }
    }
    return {};
}

/// The anchors of a stored layout (the original by default), where a
/// restart, the demo's start and a win set the board.
inline TAnchors StartAnchors(std::size_t layout = 0) {
    TCells cells{};
    FillLayout(Layouts()[layout].Cells, cells);
    TAnchors anchors{};
    for (std::int32_t n = 0; n < BlockCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        FindAnchor(cells, n, anchors.Column[i], anchors.Row[i]);
    }
    return anchors;
}

/// Empty when `after` follows from `before` by at most `Steps` moves of one
/// cell (one per release: a double click has two), or is the start of a
/// stored layout (a restart, the demo's start, a win, a layout picked).
inline std::string StepFault(const TAnchors& before, const TAnchors& after, int Steps = 1) {
    for (std::size_t i = 0; i < Layouts().size(); ++i) {
        if (after == StartAnchors(i)) {
            return {};
        }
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
            return BoardMargin + CellSize * cell + static_cast<int>(rng() % CellSize);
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
