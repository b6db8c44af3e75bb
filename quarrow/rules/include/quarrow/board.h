// SPDX-License-Identifier: GPL-3.0-or-later
// The board of the sliding-block puzzle, its move rules and what the window
// does with a press, a release, a demo step and a key. Plain C++: the window
// turns its events into these calls (pixels into cells) and supplies the
// redraw and the win message through `TBoardView`.
#pragma once

#include "quarrow/cells.h"
#include "quarrow/history.h"
#include "quarrow/keys.h"
#include "quarrow/layouts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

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

/// Only the left mouse button selects and moves; the window maps every other
/// button to `Other`.
enum class TButton { Left, Other };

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

/// What the rules call back into: the window supplies one, tests their own.
class TBoardView {
public:
    /// Redraws the whole window from the current board.
    virtual void DrawBoard() = 0;
    /// Announces the win; returns once the user has dismissed it.
    virtual void ShowWinMessage() = 0;

protected:
    ~TBoardView() = default;
};

/// Where the demo script and its cursor live: by default in the board; the
/// window keeps them in its hidden list box instead.
class TDemoScript {
public:
    virtual int LineCount() const = 0;
    virtual std::string Line(int i) const = 0;
    /// -1, or a row past the end, once the script is played out.
    virtual int Cursor() const = 0;
    virtual void SetCursor(int row) = 0;

protected:
    ~TDemoScript() = default;
};

/// The board and its four move flags, as the puzzle window holds them.
class TPuzzleBoard : private TDemoScript {
public:
    /// `view` (may be null: nothing is drawn or announced) and `script` (null:
    /// the board's own `DemoScript`) must outlive the board.
    explicit TPuzzleBoard(TBoardView* view = nullptr, TDemoScript* script = nullptr)
        : View(view), Script(script != nullptr ? script : this) {}
    TPuzzleBoard(const TPuzzleBoard&) = delete;
    TPuzzleBoard& operator=(const TPuzzleBoard&) = delete;
    ~TPuzzleBoard() = default;

    TCells Board{};
    /// 1 when the selected block may move one cell that way. `SelectAt` sets
    /// them from the free cells; the demo sets all four for its whole run.
    std::int32_t CanMoveRight = 0;
    std::int32_t CanMoveUp = 0;
    std::int32_t CanMoveLeft = 0;
    std::int32_t CanMoveDown = 0;

    /// The layout that `ResetBoard` sets out (0, the original, at start).
    std::size_t Layout() const { return LayoutIndex; }
    /// Chooses the layout for the next `ResetBoard`; false (nothing changed)
    /// for an index past the last.
    bool SetLayout(std::size_t index);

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

    // What the window does with its events, in cells (the window turns its
    // pixels into cells). The window's handlers call these and nothing else,
    // so tests and soak runs that call them drive the window's own logic.

    /// A press: the left button outside the demo selects the pressed cell.
    void PressAt(TButton button, std::int32_t c, std::int32_t r);
    /// A release: the left button plays a demo step while the demo runs, and
    /// otherwise moves the selected block toward the released cell and clears
    /// the flags. Nothing happens when the selection is off the board.
    void ReleaseAt(TButton button, std::int32_t c, std::int32_t r);
    /// The demo start: the original layout, reset, cursor to the first line,
    /// all flags 1, demo on.
    void StartDemo();
    /// Plays the script line at the cursor and advances the cursor; nothing
    /// once the script is played out.
    void DemoStep();

    int DemoLineCount() const { return Script->LineCount(); }
    std::string DemoLine(int i) const { return Script->Line(i); }
    int DemoCursor() const { return Script->Cursor(); }
    void SetDemoCursor(int row) { Script->SetCursor(row); }
    /// The script when the board keeps it itself.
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

    /// The game since the last reset had help: a move taken back, or a hint
    /// (which the window notes with `NoteHelp`). A record says so.
    bool Helped() const { return HadHelp; }
    void NoteHelp() { HadHelp = true; }

    /// Whether a key's command acts now: during the demo only those that
    /// `WorksDuringDemo` lets through.
    bool KeyWorks(TKeyCommand command) const { return !DemoMode || WorksDuringDemo(command); }

    // Keyboard play: a block is named by its number and moved one cell at a
    // time through `SelectAt` and `MoveSelected`, as a press and a release on
    // the neighbouring cell would.

    /// The anchor of block `n`; false when it is not on the board.
    bool FindAnchor(std::int32_t n, std::int32_t& c, std::int32_t& r) const {
        return quarrow::FindAnchor(Board, n, c, r);
    }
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
    std::int32_t CellAt(std::int32_t c, std::int32_t r) const {
        return quarrow::CellAt(Board, c, r);
    }
    /// The big block stands in front of the exit.
    bool IsSolved() const { return quarrow::IsSolved(Board); }
    /// Every block move made on this board, by any path.
    std::uint64_t BlockMoves() const { return BlocksMoved; }

private:
    void Replay(std::int32_t fromC, std::int32_t fromR, std::int32_t toC, std::int32_t toR);
    void Draw() {
        if (View != nullptr) {
            View->DrawBoard();
        }
    }

    int LineCount() const override { return static_cast<int>(DemoScript.size()); }
    std::string Line(int i) const override { return DemoScript[static_cast<std::size_t>(i)]; }
    int Cursor() const override { return DemoCursorRow; }
    void SetCursor(int row) override { DemoCursorRow = row; }

    TBoardView* View;
    TDemoScript* Script;
    std::size_t LayoutIndex = 0;
    int DemoCursorRow = -1;
    std::uint64_t BlocksMoved = 0;
    TMoveHistory MoveHistory;
    /// Set while undo or redo replays a move, which the history already holds.
    bool Replaying = false;
    bool HadHelp = false;
    bool IsEmptyCell(std::int32_t c, std::int32_t r) const { return CellAt(c, r) == CellEmpty; }
};

} // namespace quarrow
