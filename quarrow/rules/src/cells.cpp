// SPDX-License-Identifier: GPL-3.0-or-later
#include "quarrow/cells.h"

#include <array>

namespace quarrow {

// Keeps the rules of a board stored as cells[column][row], where a block's number stands only in
// its top-left cell, the anchor, and its other cells hold CellCovered. The sizes given here drive
// both the moving of a block and the consistency check, so the two agree on which cells a block
// takes. FindAnchor turns a number into the position that MoveBlock expects. No state is kept
// between calls; the caller owns the cells.
TBlockSize BlockSize(std::int32_t n) {
    switch (n) {
    case 1:
        return {2, 2};
    case 2:
    case 3:
    case 4:
    case 5:
        return {1, 2};
    case 6:
        return {2, 1};
    default:
        return {1, 1};
    }
}

bool FindAnchor(const TCells& cells, std::int32_t n, std::int32_t& c, std::int32_t& r) {
    // The covered and empty markers are cell values too: without this test, asking for 88 would
    // report the first empty cell as an anchor. On false, c and r keep their old values.
    if (!IsBlockNumber(n)) {
        return false;
    }
    for (std::int32_t col = 0; col < BoardColumns; ++col) {
        for (std::int32_t row = 0; row < BoardRows; ++row) {
            if (cells[col][row] == n) {
                c = col;
                r = row;
                return true;
            }
        }
    }
    return false;
}

// Takes an anchor and its new position; the caller must have checked that the whole block fits
// there, as the target cells are written without a test.
void MoveBlock(TCells& cells, std::int32_t c, std::int32_t r, std::int32_t nc, std::int32_t nr) {
    const std::int32_t v = cells[c][r];
    const TBlockSize size = BlockSize(v);
    // On cells that are no board (a big block in the last column) the old
    // block may reach past the edge: only its cells on the board are freed.
    for (std::int32_t i = 0; i < size.Width; ++i) {
        for (std::int32_t j = 0; j < size.Height; ++j) {
            if (IsOnBoard(c + i, r + j)) {
                cells[c + i][r + j] = CellEmpty;
            }
        }
    }
    // Old and new areas may overlap, so freeing comes first. Big block 1 going from (1, 2) to (1,
    // 3) frees rows 2 and 3, then covers rows 3 and 4.
    for (std::int32_t i = 0; i < size.Width; ++i) {
        for (std::int32_t j = 0; j < size.Height; ++j) {
            cells[nc + i][nr + j] = CellCovered;
        }
    }
    // Must come last, because the loop above has marked the new anchor as covered too.
    cells[nc][nr] = v;
}

std::string CellText(std::int32_t c, std::int32_t r) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict, wrongly) about
    // "(" + std::to_string(c) at -O2.
    std::string text(1, '(');
    text += std::to_string(c);
    text += ", ";
    text += std::to_string(r);
    text += ')';
    return text;
}

// Returns the first fault found, or an empty string for a consistent board. It rebuilds in
// `expect` what the anchors imply, then compares that with the cells.
std::string BoardInconsistency(const TCells& cells, TCompleteness completeness) {
    std::array<std::array<std::int32_t, BoardRows>, BoardColumns> expect{};
    for (auto& column : expect) {
        column.fill(CellEmpty);
    }
    std::array<bool, BlockCount> seen{};
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            const std::int32_t v = cells[c][r];
            if (v == CellCovered || v == CellEmpty) {
                continue;
            }
            if (!IsBlockNumber(v)) {
                return "cell " + CellText(c, r) + " holds " + std::to_string(v) +
                       ", which is no block number, covered (-1) or empty (88)";
            }
            // v indexes `seen`, so the block-number test has to come first.
            if (seen[static_cast<std::size_t>(v)]) {
                return "block " + std::to_string(v) + " stands more than once";
            }
            seen[static_cast<std::size_t>(v)] = true;
            const TBlockSize size = BlockSize(v);
            for (int i = 0; i < size.Width; ++i) {
                for (int j = 0; j < size.Height; ++j) {
                    if (!IsOnBoard(c + i, r + j)) {
                        return "block " + std::to_string(v) + " at " + CellText(c, r) +
                               " reaches off the board";
                    }
                    if (expect[c + i][r + j] != CellEmpty) {
                        return "block " + std::to_string(v) + " at " + CellText(c, r) +
                               " overlaps another block";
                    }
                    expect[c + i][r + j] = i == 0 && j == 0 ? v : CellCovered;
                }
            }
        }
    }
    // Anchors match by now, so a difference is either a covered cell without a block or an empty
    // cell inside one.
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            if (cells[c][r] != expect[c][r]) {
                return "cell " + CellText(c, r) +
                       (cells[c][r] == CellCovered ? " is covered by no block"
                                                   : " should be covered by its block");
            }
        }
    }
    if (completeness == TCompleteness::AllBlocks) {
        for (std::int32_t n = 0; n < BlockCount; ++n) {
            if (!seen[static_cast<std::size_t>(n)]) {
                return "block " + std::to_string(n) + " is missing";
            }
        }
    }
    return {};
}

} // namespace quarrow
