// The board of the sliding-block puzzle and its move rules. Plain C++: the
// window drives these from mouse and menu events and supplies the redraw and
// the win message by overriding the two callbacks.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarrow {

inline constexpr std::int32_t BoardColumns = 4;
inline constexpr std::int32_t BoardRows = 5;

/// Cell code: covered by a block whose anchor is another cell.
inline constexpr std::int32_t CellCovered = -1;
/// Cell code: no block covers this cell.
inline constexpr std::int32_t CellEmpty = 88;
/// What `TPuzzleBoard::CellAt` answers for a position off the board. It equals
/// no block number and neither code above, so every neighbour test treats the
/// position as blocked and it never wraps into a neighbouring column.
inline constexpr std::int32_t CellOutside = INT32_MIN;

/// The block in the cell of a press. Normally the anchor of the selected block;
/// also an empty cell, or a position off the board after a press in the
/// window's right or bottom margin. Starts at (0, 0).
extern std::int32_t SelCol;
extern std::int32_t SelRow;
/// The demo is running: releases play script lines instead of moving by hand.
extern bool DemoMode;

/// Size of block `n` in cells; 1 × 1 for anything that is not a block number.
struct TBlockSize {
    std::int32_t Width;
    std::int32_t Height;
};
TBlockSize BlockSize(std::int32_t n);
inline bool IsBlockNumber(std::int32_t v) {
    return v >= 0 && v <= 9;
}
inline bool IsOnBoard(std::int32_t c, std::int32_t r) {
    return c >= 0 && c < BoardColumns && r >= 0 && r < BoardRows;
}

/// One line of the demo script, "p c r": move block p so that its anchor lands
/// on (c, r).
struct TScriptLine {
    std::int32_t Block;
    std::int32_t Column;
    std::int32_t Row;
};
/// Reads the three digits at character positions 1, 3 and 5; false when the
/// line is shorter or any of them is not a decimal digit.
bool ParseScriptLine(std::string_view line, TScriptLine& out);

/// The board and its four move flags, as the puzzle window holds them. The
/// window derives from this and supplies `DrawBoard` and `ShowWinMessage`.
class TPuzzleBoard {
public:
    /// Indexed [column][row]: the cells lie in column-major order. Each cell
    /// holds the number of the block anchored there, `CellCovered` or `CellEmpty`.
    std::int32_t Board[BoardColumns][BoardRows]{};
    /// 1 when the selected block may move one cell that way. `SelectAt` sets
    /// them from the free cells; the demo sets all four for its whole run.
    std::int32_t CanMoveRight = 0;
    std::int32_t CanMoveUp = 0;
    std::int32_t CanMoveLeft = 0;
    std::int32_t CanMoveDown = 0;

    /// Start layout, flags 0, demo off, redraw. The selection is left alone.
    void ResetBoard();
    /// The press logic: selects the anchor of the block covering (c, r) and
    /// records in which directions it is free. (c, r) may lie off the board.
    void SelectAt(std::int32_t c, std::int32_t r);
    /// Moves the selected block at most one cell toward the target (left,
    /// right, up, down: the first whose flag allows it), redraws and runs the
    /// solved test; a win shows the message and then resets the board.
    void MoveSelected(std::int32_t tc, std::int32_t tr);
    /// Selects the anchor of the line's block and moves it toward the line's
    /// target, as one demo step does. False (and nothing done) for a line that
    /// does not parse.
    bool PlayScriptLine(std::string_view line);

    void ClearMoveFlags();
    void SetAllMoveFlags();
    /// The cell's code, or `CellOutside` for a position off the board.
    std::int32_t CellAt(std::int32_t c, std::int32_t r) const;
    /// The big block stands in front of the exit.
    bool IsSolved() const { return Board[1][3] == 1; }

    /// Redraws the whole window from the current board.
    virtual void DrawBoard() = 0;
    /// Announces the win; returns once the user has dismissed it.
    virtual void ShowWinMessage() = 0;

protected:
    TPuzzleBoard() = default;
    ~TPuzzleBoard() = default;
    TPuzzleBoard(const TPuzzleBoard&) = delete;
    TPuzzleBoard& operator=(const TPuzzleBoard&) = delete;

private:
    bool IsEmptyCell(std::int32_t c, std::int32_t r) const { return CellAt(c, r) == CellEmpty; }
};

} // namespace quarrow
