// SPDX-License-Identifier: GPL-3.0-or-later
// The board of the sliding-block puzzle, its move rules and what the window
// does with a press, a release, a demo step and a key. Plain C++: the window
// turns its events into these calls and supplies the redraw and the win
// message by overriding the two callbacks.
#pragma once

#include "quarrow/history.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

/// Puts the module state above back as at program start (selection (0, 0),
/// demo off), so that each test starts from a fresh program.
void ResetModuleState();

/// Window pixels from the window's edge to the board, and of a cell's side.
inline constexpr int BoardMargin = 15;
inline constexpr int CellSize = 50;
/// Window pixel (x or y) to column or row, truncating toward zero, so the left
/// and top margins count as column and row 0 and a position just beyond the
/// right or bottom margin is off the board.
int PixelToCell(int p);

/// Only the left mouse button selects and moves; the window maps every other
/// button to `Other`.
enum class TButton { Left, Other };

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

    // What the window does with its events, in window pixels. The window's
    // handlers call these and nothing else, so tests and soak runs that call
    // them drive the window's own logic.

    /// A press: the left button outside the demo selects the pressed cell.
    void PressAt(TButton button, int x, int y);
    /// A release: the left button plays a demo step while the demo runs, and
    /// otherwise moves the selected block toward the released cell and clears
    /// the flags. Nothing happens when the selection is off the board.
    void ReleaseAt(TButton button, int x, int y);
    /// The demo start: reset, cursor to the first line, all flags 1, demo on.
    void StartDemo();
    /// Plays the script line at the cursor and advances the cursor; nothing
    /// once the script is played out.
    void DemoStep();

    /// The demo script and its cursor. By default kept here; the window keeps
    /// them in its hidden list box instead.
    virtual int DemoLineCount() const { return static_cast<int>(DemoScript.size()); }
    virtual std::string DemoLine(int i) const { return DemoScript[static_cast<std::size_t>(i)]; }
    virtual int DemoCursor() const { return DemoCursorRow; }
    virtual void SetDemoCursor(int row) { DemoCursorRow = row; }
    std::vector<std::string> DemoScript;

    // Moves made since the last reset (restart, demo start, win), for undo,
    // redo and the hint. Undo and redo replay a move backward or forward
    // through `SelectAt` and `MoveSelected`, as a release would.

    const TMoveHistory& History() const { return MoveHistory; }
    /// Takes the last move back. False, and nothing done, while the demo runs
    /// or when there is nothing to take back.
    bool UndoMove();
    /// Makes the last move taken back again (which may win). False, and
    /// nothing done, while the demo runs or when nothing was taken back.
    bool RedoMove();

    // Keyboard play: a block is named by its number and moved one cell at a
    // time through `SelectAt` and `MoveSelected`, as a press and a release on
    // the neighbouring cell would.

    /// The anchor of block `n`; false when it is not on the board.
    bool FindAnchor(std::int32_t n, std::int32_t& c, std::int32_t& r) const;
    /// The block after (or before) `n` in reading order of the anchors, row by
    /// row, left to right, wrapping round; from -1, the first (or last).
    std::int32_t NextBlock(std::int32_t n, bool forward) const;
    /// Slides block `n` one cell by (dc, dr) if that way is free; the move
    /// counts, redraws and wins as one made by the mouse. Nothing while the
    /// demo runs. True when the block moved (a winning move resets the board).
    bool SlideBlock(std::int32_t n, std::int32_t dc, std::int32_t dr);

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
    void Replay(std::int32_t fromC, std::int32_t fromR, std::int32_t toC, std::int32_t toR);

    int DemoCursorRow = -1;
    /// Every block move made on this board, by any path.
    std::uint64_t BlocksMoved = 0;
    TMoveHistory MoveHistory;
    /// Set while undo or redo replays a move, which the history already holds.
    bool Replaying = false;
    bool IsEmptyCell(std::int32_t c, std::int32_t r) const { return CellAt(c, r) == CellEmpty; }
};

} // namespace quarrow
