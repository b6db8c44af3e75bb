// SPDX-License-Identifier: GPL-3.0-or-later
// What the window does with its events, without the window: presses and
// releases in pixels, the demo, the move history with undo and redo, and
// keyboard play, all through the rules' own entry points.
#include "quarrow/board.h"

#include <gtest/gtest.h>

#include <string>

namespace quarrow {
namespace {

// Drives a board object through press, release, undo, redo and slide calls, then compares its
// cells, written out as text, with expected pictures. The fixture clears the module-wide selection
// and demo flag, installs a three-line demo script and resets the board before each test. A press
// picks the block and its free directions; the release that follows makes the move and feeds the
// history, so the order of the two matters. While the demo runs, a release plays the next script
// line instead.
const char* const StartLayout = "2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . . 0";
const char* const SevenRight = "2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / . 7 . 0";

class TWinCount : public TBoardView {
public:
    int Wins = 0;
    void DrawBoard() override {}
    void ShowWinMessage() override { ++Wins; }
};

// The view is the first base, so it is already constructed when its address goes to the board's
// constructor.
class TPlayBoard : public TWinCount, public TPuzzleBoard {
public:
    TPlayBoard() : TPuzzleBoard(static_cast<TWinCount*>(this)) {}
    std::string Picture() const {
        std::string s;
        for (int r = 0; r < BoardRows; ++r) {
            for (int c = 0; c < BoardColumns; ++c) {
                const std::int32_t v = Board[c][r];
                s += v == CellCovered ? "#" : v == CellEmpty ? "." : std::to_string(v);
                // One separator follows each cell: a space inside a row, a slash after the last
                // column, nothing after the last cell. The result can thus be compared directly
                // with the layout strings.
                s += c < BoardColumns - 1 ? " " : r < BoardRows - 1 ? " / " : "";
            }
        }
        return s;
    }
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Selection and demo flag live outside the board object, so a fresh fixture alone would
        // still see what the previous test left.
        ResetModuleState();
        // Each line is block, target column, target row. They depend on their order: 7 goes right,
        // which lets 4 drop to row 3, which lets 6 slide left to column 0.
        B.DemoScript = {"7 1 4", "4 0 3", "6 0 2"};
        B.ResetBoard();
    }
    void Click(int c, int r, int tc, int tr) {
        B.PressAt(TButton::Left, c, r);
        B.ReleaseAt(TButton::Left, tc, tr);
    }
    TPlayBoard B;
};

TEST_F(PlayTest, ResetModuleStatePutsSelectionAndDemoBack) {
    SelCol = 3;
    SelRow = 4;
    DemoMode = true;
    ResetModuleState();
    EXPECT_EQ(SelCol, 0);
    EXPECT_EQ(SelRow, 0);
    EXPECT_FALSE(DemoMode);
}

TEST_F(PlayTest, PressAndReleaseMoveAndClearTheFlags) {
    B.PressAt(TButton::Other, 0, 4);
    // The pressed cell is in column 0, the reset value, so only the row can show a wrong
    // selection.
    EXPECT_EQ(SelRow, 0) << "another button selects nothing";
    B.PressAt(TButton::Left, 0, 4);
    EXPECT_EQ(B.CanMoveRight, 1);
    B.ReleaseAt(TButton::Other, 1, 4);
    EXPECT_EQ(B.Picture(), StartLayout);
    B.ReleaseAt(TButton::Left, 1, 4);
    EXPECT_EQ(B.Picture(), SevenRight);
    EXPECT_EQ(B.CanMoveRight + B.CanMoveUp + B.CanMoveLeft + B.CanMoveDown, 0);
    // A press off the board (the right margin) selects off the board; its
    // release does nothing.
    B.PressAt(TButton::Left, 4, 4);
    B.ReleaseAt(TButton::Left, -8, 4);
    EXPECT_EQ(B.Picture(), SevenRight);
}

TEST_F(PlayTest, DemoPlaysOneLinePerReleaseAndIgnoresPresses) {
    // Leaves the board changed, so the start layout seen below proves that starting the demo
    // resets it.
    Click(0, 4, 1, 4);
    B.StartDemo();
    EXPECT_TRUE(DemoMode);
    EXPECT_EQ(B.Picture(), StartLayout);
    EXPECT_EQ(B.DemoCursor(), 0);
    B.PressAt(TButton::Left, 3, 4);
    EXPECT_EQ(SelCol, 0) << "presses select nothing in the demo";
    // The release point is far off the board, yet 7 moves right: the target comes from the script
    // line.
    B.ReleaseAt(TButton::Left, -6, 17);
    EXPECT_EQ(B.Picture(), SevenRight);
    B.ReleaseAt(TButton::Left, 0, 0);
    B.ReleaseAt(TButton::Left, 0, 0);
    EXPECT_EQ(B.DemoCursor(), 3);
    const std::string played = B.Picture();
    B.ReleaseAt(TButton::Left, 0, 0);
    EXPECT_EQ(B.Picture(), played) << "a played-out script plays nothing";
}

TEST_F(PlayTest, UndoAndRedoReplayTheMovesSinceTheLastReset) {
    EXPECT_FALSE(B.UndoMove());
    Click(0, 4, 1, 4); // 7 right
    Click(3, 4, 2, 4); // 0 left
    const std::string two = B.Picture();
    EXPECT_EQ(B.History().MovesMade(), 2U);
    ASSERT_TRUE(B.UndoMove());
    EXPECT_EQ(B.Picture(), SevenRight);
    ASSERT_TRUE(B.UndoMove());
    EXPECT_EQ(B.Picture(), StartLayout);
    EXPECT_FALSE(B.UndoMove());
    ASSERT_TRUE(B.RedoMove());
    ASSERT_TRUE(B.RedoMove());
    EXPECT_EQ(B.Picture(), two);
    EXPECT_FALSE(B.RedoMove());
    EXPECT_EQ(B.History().MovesMade(), 2U);
    EXPECT_EQ(B.CanMoveRight + B.CanMoveUp + B.CanMoveLeft + B.CanMoveDown, 0);

    // A new move after an undo ends what was taken back.
    ASSERT_TRUE(B.UndoMove());
    // The undo put 0 back at (3, 4), and the lower half of 5 covers the cell above. A failed
    // attempt must keep the redo entry.
    Click(3, 4, 3, 3); // 0 cannot move up: nothing recorded
    EXPECT_TRUE(B.History().CanRedo());
    Click(3, 4, 2, 4); // 0 left, made anew
    EXPECT_FALSE(B.RedoMove());
    // One move kept plus one made anew; the move taken back no longer counts.
    EXPECT_EQ(B.History().MovesMade(), 2U);
}

TEST_F(PlayTest, RestartDemoAndWinClearTheHistoryAndTheDemoBlocksIt) {
    Click(0, 4, 1, 4);
    B.ResetBoard();
    EXPECT_FALSE(B.UndoMove());

    Click(0, 4, 1, 4);
    B.StartDemo();
    EXPECT_FALSE(B.UndoMove());
    B.ReleaseAt(TButton::Left, 0, 0); // the demo's move is no move to take back
    EXPECT_FALSE(B.UndoMove());
    EXPECT_EQ(B.Picture(), SevenRight);
    ResetModuleState();

    // One move from the win: the winning move resets, and the history with it.
    B.ResetBoard();
    const char* const nearWin = "2 6 # 3 / # 7 8 # / 4 1 # 5 / # # # # / 9 . . 0";
    std::string s(nearWin);
    int i = 0;
    for (std::size_t at = 0; at < s.size(); ++at) {
        const char ch = s[at];
        if (ch == ' ' || ch == '/') {
            continue;
        }
        // Pictures run row by row while the array is column first: the big block's 1 is cell 9, so
        // column 9 % 4 = 1 and row 9 / 4 = 2. Subtracting '0' works because block numbers have one
        // digit.
        B.Board[i % BoardColumns][i / BoardColumns] = ch == '#'   ? CellCovered
                                                      : ch == '.' ? CellEmpty
                                                                  : ch - '0';
        ++i;
    }
    Click(3, 0, 3, 0); // a release that moves nothing records nothing
    EXPECT_FALSE(B.UndoMove());
    // The big block drops from row 2 to row 3 into the two empty cells of the bottom row, which is
    // the solved position.
    Click(1, 2, 1, 3);
    EXPECT_EQ(B.Wins, 1);
    EXPECT_EQ(B.Picture(), StartLayout);
    EXPECT_FALSE(B.UndoMove());
    EXPECT_FALSE(B.RedoMove());
}

TEST_F(PlayTest, KeyboardWalksBlocksInReadingOrderAndSlidesThemWhenFree) {
    // Anchors row by row: 2 1 3 / 4 6 5 / 8 9 / 7 0.
    std::string order;
    // -1 stands for no block yet: forward then gives the first anchor, backward the last.
    std::int32_t n = -1;
    // Ten blocks and one more step, so the final 2 shows the wrap back to the first.
    for (int i = 0; i < 11; ++i) {
        n = B.NextBlock(n, true);
        order += std::to_string(n);
    }
    EXPECT_EQ(order, "21346589702");
    EXPECT_EQ(B.NextBlock(-1, false), 0);
    EXPECT_EQ(B.NextBlock(2, false), 0);
    EXPECT_EQ(B.NextBlock(1, false), 2);

    EXPECT_FALSE(B.SlideBlock(7, -1, 0)) << "the board's edge";
    EXPECT_FALSE(B.SlideBlock(7, 0, -1)) << "block 4 is in the way";
    EXPECT_EQ(B.Picture(), StartLayout);
    EXPECT_TRUE(B.SlideBlock(7, 1, 0));
    EXPECT_EQ(B.Picture(), SevenRight);
    EXPECT_EQ(B.History().MovesMade(), 1U) << "keyboard moves count as mouse moves";
    EXPECT_TRUE(B.UndoMove());
    EXPECT_EQ(B.Picture(), StartLayout);

    B.StartDemo();
    EXPECT_FALSE(B.SlideBlock(7, 1, 0)) << "no play by hand during the demo";
    EXPECT_EQ(B.Picture(), StartLayout);
}

TEST_F(PlayTest, ARestartSetsOutTheChosenLayoutAndTheDemoTheOriginal) {
    // The size is one past the last valid index, and a refused choice must leave the current
    // layout in place.
    EXPECT_FALSE(B.SetLayout(Layouts().size()));
    EXPECT_EQ(B.Layout(), 0U);
    ASSERT_TRUE(B.SetLayout(1));
    EXPECT_EQ(B.Picture(), StartLayout) << "the layout is set out by the next reset";
    B.ResetBoard();
    TCells second{};
    // An empty string from the fill means success; otherwise it holds the reason for refusal.
    ASSERT_EQ(FillLayout(Layouts()[1].Cells, second), "");
    EXPECT_EQ(LayoutRows(B.Board), LayoutRows(second));
    B.StartDemo();
    EXPECT_EQ(B.Layout(), 0U);
    EXPECT_EQ(B.Picture(), StartLayout);
    EXPECT_TRUE(DemoMode);
}

// A record says whether the solve had help: a move taken back is help, and
// a reset (restart, layout, win) starts a game without.
TEST_F(PlayTest, UndoIsHelpUntilTheNextReset) {
    EXPECT_FALSE(B.Helped());
    Click(0, 4, 1, 4);
    B.RedoMove(); // nothing to redo: no help
    EXPECT_FALSE(B.Helped());
    ASSERT_TRUE(B.UndoMove());
    EXPECT_TRUE(B.Helped());
    ASSERT_TRUE(B.RedoMove());
    EXPECT_TRUE(B.Helped());
    B.ResetBoard();
    EXPECT_FALSE(B.Helped());
    B.NoteHelp();
    EXPECT_TRUE(B.Helped());
    B.StartDemo();
    EXPECT_FALSE(B.Helped());
}

// During the demo only the keys that show something or end it act; play by
// hand is refused, and the board is left as the demo has it.
TEST_F(PlayTest, DuringTheDemoOnlyShowingKeysAndLayoutKeysWork) {
    const TKeyCommand byHand[] = {
        TKeyCommand::Undo,          TKeyCommand::Redo,     TKeyCommand::NextBlock,
        TKeyCommand::PreviousBlock, TKeyCommand::Deselect, TKeyCommand::SlideLeft,
        TKeyCommand::SlideRight,    TKeyCommand::SlideUp,  TKeyCommand::SlideDown};
    const TKeyCommand others[] = {TKeyCommand::Hint, TKeyCommand::NextLayout,
                                  TKeyCommand::PreviousLayout, TKeyCommand::LastLayout,
                                  TKeyCommand::KeyList};
    for (const TKeyCommand k : byHand) {
        EXPECT_TRUE(B.KeyWorks(k));
    }
    B.StartDemo();
    B.DemoStep();
    for (const TKeyCommand k : byHand) {
        EXPECT_FALSE(B.KeyWorks(k)) << static_cast<int>(k);
    }
    for (const TKeyCommand k : others) {
        EXPECT_TRUE(B.KeyWorks(k)) << static_cast<int>(k);
    }
    // The rules agree: the moves themselves are refused too.
    EXPECT_FALSE(B.UndoMove());
    EXPECT_FALSE(B.SlideBlock(9, -1, 0));
    EXPECT_EQ(B.Picture(), SevenRight);
}

} // namespace
} // namespace quarrow
