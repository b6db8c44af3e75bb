// SPDX-License-Identifier: GPL-3.0-or-later
// The board's cells and the blocks on them, written once for the rules, the
// solver, the layouts and the tests' invariant: the cell codes, the block
// shapes, a block's move in the cells, the anchor search, the solved cell and
// the consistency check. No window, no pixels.
#pragma once

#include <cstdint>
#include <string>

namespace quarrow {

inline constexpr std::int32_t BoardColumns = 4;
inline constexpr std::int32_t BoardRows = 5;

/// Cell code: covered by a block whose anchor is another cell.
inline constexpr std::int32_t CellCovered = -1;
/// Cell code: no block covers this cell.
inline constexpr std::int32_t CellEmpty = 88;
/// What `CellAt` answers for a position off the board. It equals no block
/// number and neither code above, so every neighbour test treats the position
/// as blocked and it never wraps into a neighbouring column.
inline constexpr std::int32_t CellOutside = INT32_MIN;

/// Indexed [column][row]: the cells lie in column-major order. Each cell holds
/// the number of the block anchored there (its top-left cell), `CellCovered`
/// or `CellEmpty`.
using TCells = std::int32_t[BoardColumns][BoardRows];

/// Blocks 0..9: 1 the big one, 2 to 5 standing, 6 lying, 0, 7, 8, 9 single.
inline constexpr std::int32_t BlockCount = 10;
inline bool IsBlockNumber(std::int32_t v) {
    return v >= 0 && v < BlockCount;
}
inline bool IsOnBoard(std::int32_t c, std::int32_t r) {
    return c >= 0 && c < BoardColumns && r >= 0 && r < BoardRows;
}

/// Size of block `n` in cells; 1 × 1 for anything that is not a block number.
struct TBlockSize {
    std::int32_t Width;
    std::int32_t Height;
};
TBlockSize BlockSize(std::int32_t n);

/// The cell's code, or `CellOutside` for a position off the board.
inline std::int32_t CellAt(const TCells& cells, std::int32_t c, std::int32_t r) {
    return IsOnBoard(c, r) ? cells[c][r] : CellOutside;
}

/// The anchor of block `n`, searched column by column, row by row; false
/// when it is not on the board.
bool FindAnchor(const TCells& cells, std::int32_t n, std::int32_t& c, std::int32_t& r);

/// Moves the block anchored at (c, r) so that its anchor lands on (nc, nr):
/// its old cells become empty, its new ones covered. The caller has checked
/// that the new cells are on the board and free (or the block's own); old
/// cells off the board (only cells that are no board have them) are skipped.
void MoveBlock(TCells& cells, std::int32_t c, std::int32_t r, std::int32_t nc, std::int32_t nr);

/// The exit: the puzzle is solved when the big block is anchored here.
inline constexpr std::int32_t SolvedColumn = 1;
inline constexpr std::int32_t SolvedRow = 3;
inline bool IsSolved(const TCells& cells) {
    return cells[SolvedColumn][SolvedRow] == 1;
}

/// What the consistency check demands beyond well-formed cells.
enum class TCompleteness {
    AnyBlocks, ///< some blocks may be missing (the solver takes any board)
    AllBlocks, ///< all ten blocks, so exactly two empty cells
};

/// Empty when the cells form a consistent board: every code is a block number,
/// `CellCovered` or `CellEmpty`; each block number stands at most once (with
/// `AllBlocks`, exactly once); every block lies on the board apart from the
/// others with its other cells covered; every other cell is empty. Otherwise
/// the first fault found, as a sentence.
std::string BoardInconsistency(const TCells& cells,
                               TCompleteness completeness = TCompleteness::AnyBlocks);

/// "(c, r)", for messages.
std::string CellText(std::int32_t c, std::int32_t r);

} // namespace quarrow
