// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle's rules without a window: boards are written and compared as
// pictures, row by row, "#" for a covered cell and "." for an empty one.
#include "quarrow/board.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quarrow {
namespace {

const char* const StartLayout = "2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . . 0";

// What the window would see: redraws, and the board while the win message is up.
class TTestView : public TBoardView {
public:
    int Draws = 0;
    int Wins = 0;
    std::string BoardAtWin;
    const TPuzzleBoard* Of = nullptr;
    void DrawBoard() override { ++Draws; }
    void ShowWinMessage() override;
};

// A board with its view beside it, so the tests read both through one name.
class TTestBoard : public TTestView, public TPuzzleBoard {
public:
    TTestBoard() : TPuzzleBoard(static_cast<TTestView*>(this)) { Of = this; }
};

std::string Picture(const TPuzzleBoard& b) {
    std::string s;
    for (int r = 0; r < BoardRows; ++r) {
        for (int c = 0; c < BoardColumns; ++c) {
            const std::int32_t v = b.Board[c][r];
            s += v == CellCovered ? "#" : v == CellEmpty ? "." : std::to_string(v);
            if (c < BoardColumns - 1) {
                s += " ";
            }
        }
        if (r < BoardRows - 1) {
            s += " / ";
        }
    }
    return s;
}

void TTestView::ShowWinMessage() {
    ++Wins;
    BoardAtWin = Picture(*Of);
}

void Load(TPuzzleBoard& b, const std::string& picture) {
    std::istringstream in(picture);
    std::string token;
    int i = 0;
    while (in >> token) {
        if (token == "/") {
            continue;
        }
        ASSERT_LT(i, BoardColumns * BoardRows) << picture;
        const int c = i % BoardColumns;
        const int r = i / BoardColumns;
        b.Board[c][r] = token == "#" ? CellCovered : token == "." ? CellEmpty : std::stoi(token);
        ++i;
    }
    ASSERT_EQ(i, BoardColumns * BoardRows) << picture;
}

// Every block once at its anchor, its other cells covered, the rest empty.
::testing::AssertionResult IsConsistent(const TPuzzleBoard& b) {
    const std::string fault = BoardInconsistency(b.Board, TCompleteness::AllBlocks);
    if (fault.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << fault << ": " << Picture(b);
}

std::string Flags(const TPuzzleBoard& b) {
    std::string s;
    s += b.CanMoveRight ? "R" : "";
    s += b.CanMoveUp ? "U" : "";
    s += b.CanMoveLeft ? "L" : "";
    s += b.CanMoveDown ? "D" : "";
    return s.empty() ? "-" : s;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetModuleState();
        Board.ResetBoard();
        Board.Draws = 0;
    }
    TTestBoard Board;
};

TEST_F(BoardTest, ResetGivesStartLayoutAndLeavesSelection) {
    Load(Board, "1 # 2 3 / # # # # / . 6 # 5 / 4 8 9 # / # 7 . 0");
    Board.SetAllMoveFlags();
    DemoMode = true;
    SelCol = 3;
    SelRow = 2;
    Board.ResetBoard();
    EXPECT_EQ(Picture(Board), StartLayout);
    EXPECT_TRUE(IsConsistent(Board));
    EXPECT_EQ(Flags(Board), "-");
    EXPECT_FALSE(DemoMode);
    EXPECT_EQ(SelCol, 3);
    EXPECT_EQ(SelRow, 2);
    EXPECT_EQ(Board.Draws, 1);
}

struct TSelectCase {
    int c, r;         // pressed cell
    int selC, selR;   // expected selection
    const char* free; // expected flags
};

TEST_F(BoardTest, PressOnEveryCellOfTheStartLayoutSelectsItsAnchor) {
    const TSelectCase cases[] = {
        // tall block 2 and big block 1, each from every cell
        {0, 0, 0, 0, "-"},
        {0, 1, 0, 0, "-"},
        {1, 0, 1, 0, "-"},
        {2, 0, 1, 0, "-"},
        {1, 1, 1, 0, "-"},
        {2, 1, 1, 0, "-"},
        // tall 3, 4, 5; wide 6
        {3, 0, 3, 0, "-"},
        {3, 1, 3, 0, "-"},
        {0, 2, 0, 2, "-"},
        {0, 3, 0, 2, "-"},
        {3, 2, 3, 2, "-"},
        {3, 3, 3, 2, "-"},
        {1, 2, 1, 2, "-"},
        {2, 2, 1, 2, "-"},
        // the small blocks: the only ones free at the start
        {0, 4, 0, 4, "R"},
        {1, 3, 1, 3, "D"},
        {2, 3, 2, 3, "D"},
        {3, 4, 3, 4, "L"},
        // empty cells select themselves
        {1, 4, 1, 4, "-"},
        {2, 4, 2, 4, "-"},
        // positions off the board (the right and bottom margins and beyond)
        {4, 0, 4, 0, "-"},
        {0, 5, 0, 5, "-"},
        {4, 5, 4, 5, "-"},
        {-1, 2, -1, 2, "-"},
        {2, -1, 2, -1, "-"},
        {-20000, 20000, -20000, 20000, "-"},
    };
    for (const TSelectCase& t : cases) {
        SCOPED_TRACE(::testing::Message() << "press (" << t.c << ", " << t.r << ")");
        Board.SetAllMoveFlags(); // stale flags from an earlier press
        Board.SelectAt(t.c, t.r);
        EXPECT_EQ(SelCol, t.selC);
        EXPECT_EQ(SelRow, t.selR);
        EXPECT_EQ(Flags(Board), t.free);
        EXPECT_EQ(Picture(Board), StartLayout);
    }
    EXPECT_EQ(Board.Draws, 0) << "a press draws nothing";
}

struct TBoardCase {
    const char* board;
    int c, r;
    const char* free;
};

// Positions off the board must block: reading them column-major would wrap a
// bottom neighbour into the next column's top or run past the array.
TEST_F(BoardTest, EdgesBlockAndNeverWrapIntoTheNextColumn) {
    const char* wrapDown = "2 1 # . / # # # 3 / 4 6 # # / # 8 9 5 / 7 . 0 #";
    const char* wrapUp = "2 7 1 # / # 3 # # / 4 # 6 # / # 8 9 5 / . . 0 #";
    const char* rightEdge = "2 1 # . / # # # . / 4 6 # 3 / # 5 9 # / 7 # 8 0";
    const TBoardCase cases[] = {
        {wrapDown, 2, 4, "L"}, // (2, 5) would read (3, 0), which is empty
        {wrapDown, 0, 4, "R"}, // (0, 5) would read (1, 0)
        {wrapDown, 3, 1, "U"}, // tall block on the right edge
        {wrapUp, 1, 0, "-"},   // (1, -1) would read (0, 4), which is empty
        {wrapUp, 0, 4, "-"},   // empty cell selects itself, no flags
        {wrapUp, 1, 3, "D"},
        {rightEdge, 3, 2, "U"}, // (4, 2) and (4, 3) would run past the array
        {rightEdge, 1, 0, "R"}, // the big block's two right cells are free
        {rightEdge, 3, 4, "-"},
        {"8 . 2 3 / . 7 # # / 4 1 # 5 / # # # # / 9 6 # 0", 0, 0, "RD"},
        {"8 . 2 3 / . 7 # # / 4 1 # 5 / # # # # / 9 6 # 0", 1, 1, "UL"},
    };
    for (const TBoardCase& t : cases) {
        SCOPED_TRACE(::testing::Message() << t.board << ", press (" << t.c << ", " << t.r << ")");
        Load(Board, t.board);
        ASSERT_TRUE(IsConsistent(Board));
        Board.SelectAt(t.c, t.r);
        EXPECT_EQ(Flags(Board), t.free);
    }
}

TEST_F(BoardTest, APressReplacesTheFlagsOfAnEarlierOne) {
    Board.SelectAt(0, 4); // block 7: right
    Board.SelectAt(2, 3); // block 9: down, with no release between
    EXPECT_EQ(Flags(Board), "D");
    Board.SelectAt(1, 4); // empty cell
    EXPECT_EQ(Flags(Board), "-");
}

struct TMoveCase {
    const char* name;
    const char* before;
    int pc, pr; // press
    int tc, tr; // release target
    const char* after;
};

TEST_F(BoardTest, MovesOneCellTowardTheTargetInPriorityOrder) {
    const char* wideFree = "2 1 # 3 / # # # # / 6 # . 5 / 4 8 . # / # 7 9 0";
    const char* bigRight = "2 3 5 7 / # # # 8 / 4 1 # . / # # # . / 6 # 9 0";
    const char* leftOrUp = "2 1 # . / # # # 7 / 4 5 8 3 / # # 9 # / 6 # . 0";
    const char* bothFree = "8 . 2 3 / . 7 # # / 4 1 # 5 / # # # # / 9 6 # 0";
    const char* sevenMoved = "2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0";
    const TMoveCase cases[] = {
        {"target on the anchor", StartLayout, 0, 4, 0, 4, StartLayout},
        {"small block right", StartLayout, 0, 4, 1, 4, sevenMoved},
        {"small block down", StartLayout, 1, 3, 1, 4,
         "2 1 # 3 / # # # # / 4 6 # 5 / # . 9 # / 7 8 . 0"},
        {"blocked direction is not taken", StartLayout, 0, 4, 0, 0, StartLayout},
        {"tall block: target on its lower half", sevenMoved, 0, 3, 0, 3,
         "2 1 # 3 / # # # # / . 6 # 5 / 4 8 9 # / # 7 . 0"},
        {"wide block: target on its right half", wideFree, 1, 2, 1, 2,
         "2 1 # 3 / # # # # / . 6 # 5 / 4 8 . # / # 7 9 0"},
        {"big block: lower-right quarter, right free", bigRight, 2, 3, 2, 3,
         "2 3 5 7 / # # # 8 / 4 . 1 # / # . # # / 6 # 9 0"},
        {"up-left target, left blocked: up", leftOrUp, 3, 1, 2, 0,
         "2 1 # 7 / # # # . / 4 5 8 3 / # # 9 # / 6 # . 0"},
        {"up-left target, left free: left", bothFree, 1, 1, 0, 0,
         "8 . 2 3 / 7 . # # / 4 1 # 5 / # # # # / 9 6 # 0"},
        {"three columns away: one cell", leftOrUp, 3, 4, 0, 4,
         "2 1 # . / # # # 7 / 4 5 8 3 / # # 9 # / 6 # 0 ."},
        {"far outside the board: one cell", bothFree, 1, 1, -40, -40,
         "8 . 2 3 / 7 . # # / 4 1 # 5 / # # # # / 9 6 # 0"},
        {"press on an empty cell moves nothing", bothFree, 1, 0, 1, 1, bothFree},
        {"press off the board moves nothing", StartLayout, 4, 4, 3, 4, StartLayout},
    };
    for (const TMoveCase& t : cases) {
        SCOPED_TRACE(t.name);
        Load(Board, t.before);
        ASSERT_TRUE(IsConsistent(Board));
        Board.SelectAt(t.pc, t.pr);
        const int selC = SelCol;
        const int selR = SelRow;
        Board.Draws = 0;
        Board.MoveSelected(t.tc, t.tr);
        EXPECT_EQ(Picture(Board), t.after);
        EXPECT_TRUE(IsConsistent(Board));
        EXPECT_EQ(Board.Draws, 1) << "every move attempt redraws";
        EXPECT_EQ(Board.Wins, 0);
        EXPECT_EQ(SelCol, selC) << "the selection stays on the old anchor";
        EXPECT_EQ(SelRow, selR);
    }
}

TEST_F(BoardTest, MovingTheBigBlockInFrontOfTheExitWinsAndResets) {
    Load(Board, "2 6 # 3 / # 7 8 # / 4 1 # 5 / # # # # / 9 . . 0");
    Board.SelectAt(2, 3); // lower-right quarter: right is blocked, down is free
    EXPECT_EQ(Flags(Board), "D");
    DemoMode = true;
    Board.MoveSelected(2, 3);
    EXPECT_EQ(Board.Wins, 1);
    EXPECT_EQ(Board.BoardAtWin, "2 6 # 3 / # 7 8 # / 4 . . 5 / # 1 # # / 9 # # 0");
    EXPECT_EQ(Picture(Board), StartLayout);
    EXPECT_EQ(Flags(Board), "-");
    EXPECT_FALSE(DemoMode);
    EXPECT_EQ(Board.Draws, 2) << "the move's redraw, then the reset's";
}

TEST_F(BoardTest, SolvedTestRunsAfterAMoveThatMovedNothing) {
    const char* solved = "2 6 # 3 / # 7 8 # / 4 . . 5 / # 1 # # / 9 # # 0";
    Load(Board, solved);
    Board.SelectAt(1, 2); // empty cell
    Board.MoveSelected(1, 2);
    EXPECT_EQ(Board.Wins, 1);
    EXPECT_EQ(Board.BoardAtWin, solved);
    EXPECT_EQ(Picture(Board), StartLayout);
}

TEST_F(BoardTest, ATrustedStepOffTheBoardIsNotTaken) {
    // The demo moves with all four flags set and no free-cell test; a line
    // aiming past the edge must not write outside the board.
    Board.SetAllMoveFlags();
    DemoMode = true;
    for (const char* line : {"0 9 4", "7 0 9", "3 9 0", "0 3 9"}) {
        SCOPED_TRACE(line);
        Board.ResetBoard();
        Board.SetAllMoveFlags();
        ASSERT_TRUE(Board.PlayScriptLine(line));
        EXPECT_EQ(Picture(Board), StartLayout);
    }
    // An anchor off the board is never touched either.
    SelCol = 4;
    SelRow = 4;
    Board.MoveSelected(0, 4);
    EXPECT_EQ(Picture(Board), StartLayout);
}

// Cells that are no board: a big or wide block anchored in the last column
// or row reaches past the edge. A move of it frees only its cells on the
// board (the sanitized build catches a write past the array).
TEST_F(BoardTest, ABlockReachingPastTheEdgeMovesWithoutWritingOffTheBoard) {
    const struct {
        const char* Cells;
        int C, R, ToC, ToR;
        const char* After;
    } cases[] = {
        {". . . 1 / . . . . / . . . . / . . . . / . . . .", 3, 0, 2, 0,
         ". . 1 # / . . # # / . . . . / . . . . / . . . ."},
        {". . . . / . . . . / . . . . / . . . . / 1 . . .", 0, 4, 0, 3,
         ". . . . / . . . . / . . . . / 1 # . . / # # . ."},
        {". . . . / . . . . / . . . . / . . . . / . . . 6", 3, 4, 2, 4,
         ". . . . / . . . . / . . . . / . . . . / . . 6 #"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.Cells);
        Load(Board, t.Cells);
        Board.SelectAt(t.C, t.R);
        Board.SetAllMoveFlags();
        Board.MoveSelected(t.ToC, t.ToR);
        EXPECT_EQ(Picture(Board), t.After);
    }
}

TEST(ScriptLineTest, ReadsThreeDigitsAtPositionsOneThreeFive) {
    struct {
        const char* line;
        bool ok;
        int p, c, r;
    } cases[] = {
        {"7 1 4", true, 7, 1, 4},  {"1 1 3\r", true, 1, 1, 3}, {"0x9y2", true, 0, 9, 2},
        {"7 1", false, 0, 0, 0},   {"", false, 0, 0, 0},       {"a 1 4", false, 0, 0, 0},
        {"7 1 -", false, 0, 0, 0}, {"-1 1 4", false, 0, 0, 0},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.line);
        TScriptLine step{-1, -1, -1};
        EXPECT_EQ(ParseScriptLine(t.line, step), t.ok);
        if (t.ok) {
            EXPECT_EQ(step.Block, t.p);
            EXPECT_EQ(step.Column, t.c);
            EXPECT_EQ(step.Row, t.r);
        }
    }
}

TEST_F(BoardTest, ALineThatDoesNotParsePlaysNothing) {
    Board.SetAllMoveFlags();
    EXPECT_FALSE(Board.PlayScriptLine("7 1"));
    EXPECT_EQ(Picture(Board), StartLayout);
    EXPECT_EQ(Board.Draws, 0);
}

std::vector<std::string> ReadScript() {
    std::ifstream in(QUARROW_DEMO_SCRIPT);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The whole stored script through the rules, as the demo plays it: every line
// a legal one-cell move, the board consistent throughout, solved exactly at
// the last line.
TEST_F(BoardTest, DemoScriptSolvesThePuzzleWithLegalMoves) {
    const std::vector<std::string> script = ReadScript();
    ASSERT_EQ(script.size(), 122u);
    Board.ResetBoard();
    Board.SetAllMoveFlags();
    DemoMode = true;
    for (size_t i = 0; i < script.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "step " << i + 1 << " \"" << script[i] << "\"");
        ASSERT_EQ(script[i].size(), 5u);
        TScriptLine step{};
        ASSERT_TRUE(ParseScriptLine(script[i], step));

        // Legal: the target is one cell from the anchor, in a direction the
        // free-direction test finds free.
        int anchorC = -1;
        int anchorR = -1;
        for (int c = 0; c < BoardColumns; ++c) {
            for (int r = 0; r < BoardRows; ++r) {
                if (Board.Board[c][r] == step.Block) {
                    anchorC = c;
                    anchorR = r;
                }
            }
        }
        Board.SelectAt(anchorC, anchorR);
        const int dc = step.Column - anchorC;
        const int dr = step.Row - anchorR;
        ASSERT_EQ(std::abs(dc) + std::abs(dr), 1);
        const std::int32_t allowed = dc > 0   ? Board.CanMoveRight
                                     : dc < 0 ? Board.CanMoveLeft
                                     : dr < 0 ? Board.CanMoveUp
                                              : Board.CanMoveDown;
        ASSERT_EQ(allowed, 1) << Picture(Board);

        Board.SetAllMoveFlags(); // as the demo holds them
        SelCol = 0;
        SelRow = 0;
        ASSERT_TRUE(Board.PlayScriptLine(script[i]));
        if (i + 1 < script.size()) {
            ASSERT_EQ(Board.Wins, 0);
            ASSERT_TRUE(IsConsistent(Board));
            ASSERT_EQ(Board.Board[step.Column][step.Row], step.Block);
            ASSERT_TRUE(DemoMode);
        }
        if (i + 1 == 121) {
            EXPECT_EQ(Board.Board[0][3], 1);
            EXPECT_EQ(Board.Board[2][3], CellEmpty);
            EXPECT_EQ(Board.Board[2][4], CellEmpty);
        }
    }
    EXPECT_EQ(Board.Wins, 1);
    EXPECT_EQ(Board.BoardAtWin, "4 2 3 5 / # # # # / 9 8 6 # / . 1 # 0 / . # # 7");
    EXPECT_EQ(Picture(Board), StartLayout);
    EXPECT_FALSE(DemoMode);
    EXPECT_EQ(Flags(Board), "-");
}

} // namespace
} // namespace quarrow
