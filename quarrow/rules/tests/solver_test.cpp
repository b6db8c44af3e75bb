// SPDX-License-Identifier: GPL-3.0-or-later
// The solver against a search of its own written on the move rules
// (`SelectAt`, `MoveSelected`), and the window's event logic that lives with
// the rules: press/release/demo, undo and redo, keyboard play.
#include "quarrow/layouts.h"
#include "quarrow/solver.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarrow {
namespace {

const char* const StartLayout = "2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . . 0";

class TCount : public TBoardView {
public:
    int Draws = 0;
    int Wins = 0;
    void DrawBoard() override { ++Draws; }
    void ShowWinMessage() override { ++Wins; }
};

class TRulesBoard : public TCount, public TPuzzleBoard {
public:
    TRulesBoard() : TPuzzleBoard(static_cast<TCount*>(this)) {}
};

std::string Picture(const TCells& b) {
    std::string s;
    for (int r = 0; r < BoardRows; ++r) {
        for (int c = 0; c < BoardColumns; ++c) {
            const std::int32_t v = b[c][r];
            s += v == CellCovered ? "#" : v == CellEmpty ? "." : std::to_string(v);
            s += c < BoardColumns - 1 ? " " : r < BoardRows - 1 ? " / " : "";
        }
    }
    return s;
}

void Load(TCells& b, const std::string& picture) {
    std::istringstream in(picture);
    std::string token;
    int i = 0;
    while (in >> token && i < BoardColumns * BoardRows) {
        if (token != "/") {
            b[i % BoardColumns][i / BoardColumns] = token == "#"   ? CellCovered
                                                    : token == "." ? CellEmpty
                                                                   : std::stoi(token);
            ++i;
        }
    }
    ASSERT_EQ(i, BoardColumns * BoardRows) << picture;
}

// The board by shapes only, as the reference search tells positions apart.
std::string ShapeKey(const TCells& b) {
    std::string k;
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            const std::int32_t v = b[c][r];
            k += !IsBlockNumber(v)  ? '.'
                 : v == 1           ? 'B'
                 : v == 6           ? 'W'
                 : v >= 2 && v <= 5 ? 'T'
                                    : 'S';
        }
    }
    return k;
}

// Distance to the solved test by breadth-first search that makes every move
// through the window's own rules (press on the anchor, release one cell over)
// and sees the win by the win message: independent of the solver's packing.
// -1 when no move sequence wins.
int ReferenceDistance(const std::string& picture) {
    TRulesBoard board;
    Load(board.Board, picture);
    if (board.IsSolved()) {
        return 0;
    }
    std::unordered_map<std::string, int> depth;
    std::deque<std::vector<std::int32_t>> queue;
    const auto save = [](const TCells& b) {
        std::vector<std::int32_t> v;
        for (const auto& column : b) {
            v.insert(v.end(), std::begin(column), std::end(column));
        }
        return v;
    };
    const auto restore = [](TCells& b, const std::vector<std::int32_t>& v) {
        for (int i = 0; i < BoardColumns * BoardRows; ++i) {
            b[i / BoardRows][i % BoardRows] = v[static_cast<std::size_t>(i)];
        }
    };
    depth[ShapeKey(board.Board)] = 0;
    queue.push_back(save(board.Board));
    while (!queue.empty()) {
        const std::vector<std::int32_t> here = queue.front();
        queue.pop_front();
        restore(board.Board, here);
        const int d = depth[ShapeKey(board.Board)];
        for (int c = 0; c < BoardColumns; ++c) {
            for (int r = 0; r < BoardRows; ++r) {
                static const int dc[] = {-1, 1, 0, 0};
                static const int dr[] = {0, 0, -1, 1};
                if (!IsBlockNumber(here[static_cast<std::size_t>(c * BoardRows + r)])) {
                    continue;
                }
                for (int k = 0; k < 4; ++k) {
                    const int wins = board.Wins;
                    board.SelectAt(c, r);
                    board.MoveSelected(c + dc[k], r + dr[k]);
                    if (board.Wins != wins) {
                        return d + 1;
                    }
                    if (board.Board[c][r] == here[static_cast<std::size_t>(c * BoardRows + r)]) {
                        continue; // not moved
                    }
                    const std::string key = ShapeKey(board.Board);
                    if (depth.emplace(key, d + 1).second) {
                        queue.push_back(save(board.Board));
                    }
                    restore(board.Board, here);
                }
            }
        }
    }
    return -1;
}

// Plays the solution through `SelectAt` and `MoveSelected` with the flags the
// rules give: each line must name a block one cell from its target, free that
// way, and only the last may win.
void ExpectPlaysToTheWin(const std::string& picture, const TSolution& s) {
    TRulesBoard board;
    Load(board.Board, picture);
    for (std::size_t i = 0; i < s.Moves.size(); ++i) {
        const TScriptLine& m = s.Moves[i];
        SCOPED_TRACE("move " + std::to_string(i + 1) + " \"" + FormatScriptLine(m) + "\" on " +
                     Picture(board.Board));
        std::int32_t c = 0;
        std::int32_t r = 0;
        ASSERT_TRUE(board.FindAnchor(m.Block, c, r));
        ASSERT_EQ(std::abs(m.Column - c) + std::abs(m.Row - r), 1);
        board.SelectAt(c, r);
        board.MoveSelected(m.Column, m.Row);
        if (i + 1 < s.Moves.size()) {
            ASSERT_EQ(board.Wins, 0) << "won early";
            ASSERT_EQ(board.Board[m.Column][m.Row], m.Block) << "the move was not free";
        }
    }
    EXPECT_EQ(board.Wins, s.Moves.empty() ? 0 : 1) << "the last move does not win";
}

TEST(SolverTest, StartLayoutIsSolvedInTheFewestMovesThatWin) {
    TCells cells{};
    Load(cells, StartLayout);
    const TSolution s = Solve(cells);
    ASSERT_EQ(s.Status, TSolution::TStatus::Found);
    EXPECT_EQ(static_cast<int>(s.Moves.size()), ReferenceDistance(StartLayout));
    EXPECT_LT(s.Moves.size(), 122U) << "no shorter than the stored demo";
    ExpectPlaysToTheWin(StartLayout, s);
}

TEST(SolverTest, PositionsAcrossTheGameAreSolvedOptimally) {
    // A win in one, a solved board, the demo's board part way through, boards
    // with blocks missing (still puzzles by the rules), and a far-off one.
    const char* const table[] = {
        "2 6 # 3 / # 7 8 # / 4 1 # 5 / # # # # / 9 . . 0",
        "4 2 3 5 / # # # # / 9 8 6 # / . 1 # 0 / . # # 7",
        "2 1 # 3 / # # # # / 4 6 # 5 / # . . # / 7 8 9 0",
        ". . . . / . 1 # . / . # # . / . . . . / . . . .",
        "1 # . . / # # . . / . . . . / . . . . / . . . .",
        "1 # 2 3 / # # # # / 6 # 7 . / 8 9 4 . / . . # 0",
        "4 2 3 5 / # # # # / 9 8 6 # / 1 # . 0 / # # . 7",
    };
    for (const char* picture : table) {
        SCOPED_TRACE(picture);
        TCells cells{};
        Load(cells, picture);
        const TSolution s = Solve(cells);
        ASSERT_EQ(s.Status, TSolution::TStatus::Found);
        EXPECT_EQ(static_cast<int>(s.Moves.size()), ReferenceDistance(picture));
        ExpectPlaysToTheWin(picture, s);
    }
}

TEST(SolverTest, DemoPositionsNeedNoMoreThanTheDemoHasLeft) {
    // After every step of the stored demo, the rest of the demo is one way to
    // win, so the fewest moves can be no more.
    TRulesBoard board;
    board.ResetBoard();
    const char* const script[] = {"7 1 4", "4 0 3", "6 0 2", "9 2 4", "5 2 2", "0 3 3"};
    for (const char* line : script) {
        ASSERT_TRUE(board.PlayScriptLine(line));
    }
    const std::string picture = Picture(board.Board);
    const TSolution s = Solve(board.Board);
    ASSERT_EQ(s.Status, TSolution::TStatus::Found);
    EXPECT_EQ(static_cast<int>(s.Moves.size()), ReferenceDistance(picture));
    ExpectPlaysToTheWin(picture, s);
}

TEST(SolverTest, UnsolvableBoardsSaySo) {
    // No big block at all: no search needed to know.
    {
        TCells cells{};
        Load(cells, "2 . . 3 / # . . # / 4 6 # 5 / # 8 9 # / 7 . . 0");
        const TSolution s = Solve(cells);
        EXPECT_EQ(s.Status, TSolution::TStatus::Unsolvable);
        EXPECT_TRUE(s.Moves.empty());
    }
    const char* const table[] = {
        // All ten blocks, in a part of the positions apart from every solved one.
        "6 # 9 7 / 1 # 0 5 / # # 4 # / 2 . # 3 / # . 8 #",
    };
    for (const char* picture : table) {
        SCOPED_TRACE(picture);
        TCells cells{};
        Load(cells, picture);
        const TSolution s = Solve(cells);
        EXPECT_EQ(s.Status, TSolution::TStatus::Unsolvable);
        EXPECT_TRUE(s.Moves.empty());
        EXPECT_EQ(ReferenceDistance(picture), -1);
    }
}

TEST(SolverTest, InconsistentBoardsAreRefusedWithTheReason) {
    const struct {
        const char* Picture;
        const char* Reason;
    } table[] = {
        {"2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . 12 0", "no block number"},
        {"2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 . 8 0", "more than once"},
        {"2 1 # 3 / # # # # / 4 6 # . / # 8 9 . / 7 . . 5", "off the board"},
        {"2 1 # 3 / # # # # / 4 6 # 5 / # 8 9 # / 7 # . 0", "covered by no block"},
        {"2 1 # 3 / # # . # / 4 6 # 5 / # 8 9 # / 7 . . 0", "should be covered"},
        {"2 1 # 3 / # 9 # # / 4 6 # 5 / # 8 . # / 7 . . 0", "overlaps"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.Picture);
        TCells cells{};
        Load(cells, row.Picture);
        const TSolution s = Solve(cells);
        EXPECT_EQ(s.Status, TSolution::TStatus::Inconsistent);
        EXPECT_NE(s.Error.find(row.Reason), std::string::npos) << s.Error;
        EXPECT_TRUE(s.Moves.empty());
    }
}

// Each stored layout: a board of the ten blocks whose picture is its stored
// one, and whose stated length the solver finds and the search on the move
// rules confirms, with a solution that wins when played; the original first,
// the rest from easy to hard; names and boards all different.
TEST(LayoutTest, StoredLayoutsAreBoardsWithTheirStatedShortestSolutions) {
    const auto layouts = Layouts();
    ASSERT_GE(layouts.size(), 12U);
    ASSERT_EQ(layouts[0].Shortest, 116);
    std::set<std::string> names;
    std::set<std::string> boards;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const TLayout& layout = layouts[i];
        SCOPED_TRACE(std::to_string(i + 1) + " " + layout.Name);
        EXPECT_GT(std::string(layout.Name).size(), 0U);
        EXPECT_TRUE(names.insert(layout.Name).second) << "name used twice";
        EXPECT_TRUE(boards.insert(layout.Cells).second) << "board used twice";
        if (i >= 2) {
            EXPECT_LE(layouts[i - 1].Shortest, layout.Shortest) << "out of order";
        }
        TRulesBoard board;
        ASSERT_TRUE(board.SetLayout(i));
        board.ResetBoard();
        std::string flat;
        for (const char ch : LayoutRows(board.Board)) {
            flat += ch == ' ' || ch == '\n' ? "" : std::string(1, ch);
        }
        EXPECT_EQ(flat, layout.Cells);
        const TSolution s = Solve(board.Board);
        ASSERT_EQ(s.Status, TSolution::TStatus::Found);
        EXPECT_EQ(static_cast<std::int32_t>(s.Moves.size()), layout.Shortest);
        EXPECT_EQ(ReferenceDistance(Picture(board.Board)), layout.Shortest);
        for (const TScriptLine& move : s.Moves) {
            ASSERT_EQ(board.Wins, 0) << "won early";
            std::int32_t c = 0;
            std::int32_t r = 0;
            ASSERT_TRUE(board.FindAnchor(move.Block, c, r));
            ASSERT_TRUE(board.SlideBlock(move.Block, move.Column - c, move.Row - r));
        }
        EXPECT_EQ(board.Wins, 1);
        EXPECT_EQ(board.Layout(), i) << "a win sets out the same layout again";
    }
    TCells original{};
    ASSERT_EQ(FillLayout(layouts[0].Cells, original), "");
    EXPECT_EQ(Picture(original), StartLayout);
}

TEST(LayoutTest, PicturesThatAreNoBoardOfTheTenBlocksAreRefused) {
    const struct {
        const char* Cells;
        const char* Reason;
    } table[] = {
        {"2113211346654895"
         "7..",
         "20 cells"},
        {"2113211346654895"
         "7.x0",
         "'x'"},
        {"2113211346654895"
         "77.0",
         "covered by no block"}, // two 7s side by side
        {"2113211346654895"
         "7...",
         "block 0 is missing"},
        {"2113222346654895"
         "7..0",
         "do not match"}, // block 2's cells over block 1
        {"2113211346654895"
         "..70",
         ""}, // a board of the ten blocks
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.Cells);
        TCells cells{};
        const std::string fault = FillLayout(row.Cells, cells);
        if (*row.Reason == '\0') {
            EXPECT_EQ(fault, "");
        } else {
            EXPECT_NE(fault.find(row.Reason), std::string::npos) << fault;
        }
    }
}

} // namespace
} // namespace quarrow
