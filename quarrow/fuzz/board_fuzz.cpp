// SPDX-License-Identifier: GPL-3.0-or-later
#include "board_fuzz.h"

#include "quarrow/board.h"
#include "quarrow/layouts.h"
#include "quarrow/solver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quarrow::fuzz {

namespace {

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "quarrow board fuzz: %s\n", what.c_str());
    std::abort();
}

class TWinCount : public TBoardView {
public:
    int Wins = 0;
    void DrawBoard() override {}
    void ShowWinMessage() override { ++Wins; }
};

// One byte a cell: mostly block numbers, covered and empty cells, now and
// then a code that is none of them (far out of range, too).
std::int32_t CellCode(std::uint8_t b) {
    const int kind = b % 16;
    if (kind < 10) {
        return kind;
    }
    if (kind < 12) {
        return CellCovered;
    }
    if (kind < 15) {
        return CellEmpty;
    }
    return b == 0xFF ? INT32_MIN : static_cast<std::int32_t>(b) * 1000003 - 200000000;
}

// A position off the board now and then, as presses in the margins and
// releases outside the window give.
std::int32_t Coordinate(std::uint8_t b) {
    return static_cast<std::int32_t>(b % 9) - 2;
}

// The replayed solution: every move is one the free-direction rule allows,
// none but the last solves, and the last does.
void CheckSolution(const TCells& cells, const TSolution& s) {
    TWinCount view;
    TPuzzleBoard board(&view);
    std::copy(&cells[0][0], &cells[0][0] + BoardColumns * BoardRows, &board.Board[0][0]);
    if (s.Moves.empty()) {
        if (!board.IsSolved()) {
            Broken("an empty solution of an unsolved board");
        }
        return;
    }
    for (std::size_t i = 0; i < s.Moves.size(); ++i) {
        const TScriptLine& m = s.Moves[i];
        std::int32_t c = 0;
        std::int32_t r = 0;
        if (!board.FindAnchor(m.Block, c, r)) {
            Broken("move " + std::to_string(i + 1) + " names a block not on the board");
        }
        const std::uint64_t before = board.BlockMoves();
        board.SelectAt(c, r);
        board.MoveSelected(m.Column, m.Row);
        board.ClearMoveFlags();
        if (board.BlockMoves() != before + 1) {
            Broken("move " + std::to_string(i + 1) + " of the solution is not allowed");
        }
        const int wantWins = i + 1 == s.Moves.size() ? 1 : 0;
        if (view.Wins != wantWins) {
            Broken("the solution wins at move " + std::to_string(i + 1) + " of " +
                   std::to_string(s.Moves.size()));
        }
        if (wantWins == 0) {
            if (std::string fault = BoardInconsistency(board.Board); !fault.empty()) {
                Broken("the solution broke the board: " + fault);
            }
        }
    }
}

} // namespace

int FuzzBoard(const std::uint8_t* data, std::size_t size) {
    ResetModuleState();
    TWinCount view;
    TPuzzleBoard board(&view);
    board.DemoScript = {"7 1 4", "4 0 3", "6 0 2"};
    std::size_t at = 0;
    if (size > 1 && (data[0] & 1) != 0) {
        // A stored layout, then moves from its start.
        board.SetLayout(data[1] % Layouts().size());
        board.ResetBoard();
        at = 2;
    } else {
        at = size > 0 ? 1 : 0;
        for (int i = 0; i < BoardColumns * BoardRows; ++i) {
            board.Board[i % BoardColumns][i / BoardColumns] =
                at < size ? CellCode(data[at++]) : CellEmpty;
        }
    }

    const std::string fault = BoardInconsistency(board.Board);
    const TSolution s = Solve(board.Board);
    if (!fault.empty()) {
        if (s.Status != TSolution::TStatus::Inconsistent || s.Error.empty()) {
            Broken("the solver took cells that are no board: " + fault);
        }
    } else if (s.Status == TSolution::TStatus::Inconsistent) {
        Broken("the solver refused a consistent board: " + s.Error);
    } else if (s.Status == TSolution::TStatus::Found) {
        CheckSolution(board.Board, s);
    }

    // The window's events on these cells. A consistent board stays one, and a
    // release moves at most one block one cell, unless a script line (which
    // the demo trusts) was played.
    bool trusted = false;
    for (; at + 1 < size; at += 2) {
        const std::uint8_t arg = data[at + 1];
        const std::uint64_t before = board.BlockMoves();
        const int wins = view.Wins;
        switch (data[at] % 9) {
        case 0:
            board.PressAt((arg & 0x80) != 0 ? TButton::Other : TButton::Left, Coordinate(arg),
                          Coordinate(arg >> 4));
            break;
        case 1:
            board.ReleaseAt((arg & 0x80) != 0 ? TButton::Other : TButton::Left, Coordinate(arg),
                            Coordinate(arg >> 4));
            break;
        case 2:
            board.SlideBlock(arg % 11, (arg >> 4) % 3 - 1, (arg >> 6) % 3 - 1);
            break;
        case 3:
            board.UndoMove();
            break;
        case 4:
            board.RedoMove();
            break;
        case 5:
            board.NextBlock(static_cast<std::int32_t>(arg % 12) - 1, (arg & 0x80) != 0);
            break;
        case 6: {
            const std::string line = {static_cast<char>('0' + arg % 10), ' ',
                                      static_cast<char>('0' + (arg >> 4) % 5), ' ',
                                      static_cast<char>('0' + (arg >> 2) % 6)};
            board.PlayScriptLine(line);
            trusted = true;
            break;
        }
        case 7:
            if ((arg & 3) == 0) {
                board.StartDemo();
                trusted = true;
            } else {
                board.DemoStep();
            }
            break;
        case 8:
            board.ResetBoard();
            break;
        }
        if (view.Wins != wins) {
            // A win sets out the layout again: a fresh, consistent board.
            trusted = false;
            continue;
        }
        if (!trusted && fault.empty()) {
            if (std::string now = BoardInconsistency(board.Board); !now.empty()) {
                Broken("an event broke a consistent board: " + now);
            }
            if (board.BlockMoves() > before + 1) {
                Broken("one event moved more than one cell");
            }
        }
    }
    return 0;
}

} // namespace quarrow::fuzz
