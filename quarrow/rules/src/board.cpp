// SPDX-License-Identifier: GPL-3.0-or-later
#include "quarrow/board.h"

namespace quarrow {

std::int32_t SelCol = 0;
std::int32_t SelRow = 0;
bool DemoMode = false;

void ResetModuleState() {
    SelCol = 0;
    SelRow = 0;
    DemoMode = false;
}

bool ParseScriptLine(std::string_view line, TScriptLine& out) {
    if (line.size() < 5) {
        return false;
    }
    const char digits[3] = {line[0], line[2], line[4]};
    for (const char d : digits) {
        if (d < '0' || d > '9') {
            return false;
        }
    }
    out = {digits[0] - '0', digits[1] - '0', digits[2] - '0'};
    return true;
}

void TPuzzleBoard::ClearMoveFlags() {
    CanMoveRight = 0;
    CanMoveUp = 0;
    CanMoveLeft = 0;
    CanMoveDown = 0;
}

void TPuzzleBoard::SetAllMoveFlags() {
    CanMoveRight = 1;
    CanMoveUp = 1;
    CanMoveLeft = 1;
    CanMoveDown = 1;
}

bool TPuzzleBoard::SetLayout(std::size_t index) {
    if (index >= Layouts().size()) {
        return false;
    }
    LayoutIndex = index;
    return true;
}

void TPuzzleBoard::ResetBoard() {
    // The stored layouts are checked by the tests; a fault here is a build
    // that shipped a broken table, and the board is still filled from it.
    FillLayout(Layouts()[LayoutIndex].Cells, Board);
    ClearMoveFlags();
    DemoMode = false;
    MoveHistory.Clear();
    HadHelp = false;
    Draw();
}

void TPuzzleBoard::SelectAt(std::int32_t c, std::int32_t r) {
    ClearMoveFlags();
    SelCol = c;
    SelRow = r;
    if (!IsOnBoard(c, r)) {
        return;
    }
    if (Board[c][r] == CellCovered) {
        // The anchor lies up-left (lower-right quarter of the big block), left
        // (right half of the big or the wide block) or up (lower half of the
        // big or a tall block). The tests run in this order and a later match
        // wins; on a consistent board only one matches.
        if (CellAt(c - 1, r - 1) == 1) {
            SelCol = c - 1;
            SelRow = r - 1;
        }
        const std::int32_t left = CellAt(c - 1, r);
        if (left == 1 || left == 6) {
            SelCol = c - 1;
            SelRow = r;
        }
        const std::int32_t up = CellAt(c, r - 1);
        if (up >= 1 && up <= 5) {
            SelCol = c;
            SelRow = r - 1;
        }
    }

    const std::int32_t v = CellAt(SelCol, SelRow);
    if (!IsBlockNumber(v)) {
        return;
    }
    // A direction is free when every cell the block would newly cover is empty;
    // cells off the board are never empty, so the edges block.
    const std::int32_t a = SelCol;
    const std::int32_t rr = SelRow;
    const TBlockSize size = BlockSize(v);
    bool right = true;
    bool left = true;
    for (std::int32_t i = 0; i < size.Height; ++i) {
        right = right && IsEmptyCell(a + size.Width, rr + i);
        left = left && IsEmptyCell(a - 1, rr + i);
    }
    bool up = true;
    bool down = true;
    for (std::int32_t i = 0; i < size.Width; ++i) {
        up = up && IsEmptyCell(a + i, rr - 1);
        down = down && IsEmptyCell(a + i, rr + size.Height);
    }
    CanMoveRight = right ? 1 : 0;
    CanMoveUp = up ? 1 : 0;
    CanMoveLeft = left ? 1 : 0;
    CanMoveDown = down ? 1 : 0;
}

void TPuzzleBoard::MoveSelected(std::int32_t tc, std::int32_t tr) {
    const std::int32_t a = SelCol;
    const std::int32_t r = SelRow;
    // Only the anchor is compared with the target: horizontal before vertical,
    // left before right, up before down, and never more than one cell.
    std::int32_t dc = 0;
    std::int32_t dr = 0;
    if (tc < a && CanMoveLeft == 1) {
        dc = -1;
    } else if (tc > a && CanMoveRight == 1) {
        dc = 1;
    } else if (tr < r && CanMoveUp == 1) {
        dr = -1;
    } else if (tr > r && CanMoveDown == 1) {
        dr = 1;
    }

    const std::int32_t v = CellAt(a, r);
    if (IsBlockNumber(v) && (dc != 0 || dr != 0)) {
        const TBlockSize size = BlockSize(v);
        const std::int32_t na = a + dc;
        const std::int32_t nr = r + dr;
        // The flags only ever allow steps onto the board, except in the demo,
        // which trusts its script; a step that would leave the board is not
        // taken rather than written past the array.
        if (IsOnBoard(na, nr) && IsOnBoard(na + size.Width - 1, nr + size.Height - 1)) {
            MoveBlock(Board, a, r, na, nr);
            ++BlocksMoved;
            if (!Replaying) {
                MoveHistory.Record({v, a, r, na, nr});
            }
        }
    }

    Draw();
    if (IsSolved()) {
        if (View != nullptr) {
            View->ShowWinMessage();
        }
        ResetBoard();
    }
}

bool TPuzzleBoard::PlayScriptLine(std::string_view line) {
    TScriptLine step{};
    if (!ParseScriptLine(line, step)) {
        return false;
    }
    // A block number stands in one cell only: its anchor.
    std::int32_t c = 0;
    std::int32_t r = 0;
    if (FindAnchor(step.Block, c, r)) {
        SelCol = c;
        SelRow = r;
    }
    MoveSelected(step.Column, step.Row);
    return true;
}

void TPuzzleBoard::PressAt(TButton button, std::int32_t c, std::int32_t r) {
    if (button != TButton::Left || DemoMode) {
        return;
    }
    SelectAt(c, r);
}

void TPuzzleBoard::ReleaseAt(TButton button, std::int32_t c, std::int32_t r) {
    if (button != TButton::Left) {
        return;
    }
    if (DemoMode) {
        DemoStep();
        return;
    }
    if (!IsOnBoard(SelCol, SelRow)) {
        return;
    }
    MoveSelected(c, r);
    ClearMoveFlags();
}

void TPuzzleBoard::StartDemo() {
    // The script is written for the original layout.
    LayoutIndex = 0;
    ResetBoard();
    SetDemoCursor(0);
    SetAllMoveFlags();
    DemoMode = true;
}

void TPuzzleBoard::DemoStep() {
    // A cursor past the end (or none, -1) means the script is played out.
    const int cursor = DemoCursor();
    if (cursor < 0 || cursor >= DemoLineCount()) {
        return;
    }
    PlayScriptLine(DemoLine(cursor));
    SetDemoCursor(cursor + 1);
}

void TPuzzleBoard::Replay(std::int32_t fromC, std::int32_t fromR, std::int32_t toC,
                          std::int32_t toR) {
    Replaying = true;
    SelectAt(fromC, fromR);
    MoveSelected(toC, toR);
    ClearMoveFlags();
    Replaying = false;
}

bool TPuzzleBoard::UndoMove() {
    if (DemoMode || !MoveHistory.CanUndo()) {
        return false;
    }
    if (CellAt(MoveHistory.Made().back().ToCol, MoveHistory.Made().back().ToRow) !=
        MoveHistory.Made().back().Block) {
        // The board was changed behind the history's back: it no longer
        // describes this board, so it is dropped rather than replayed.
        MoveHistory.Clear();
        return false;
    }
    // The cells the block left are still empty, so the way back is free.
    const TMove m = MoveHistory.TakeBack();
    HadHelp = true;
    Replay(m.ToCol, m.ToRow, m.FromCol, m.FromRow);
    return true;
}

bool TPuzzleBoard::RedoMove() {
    if (DemoMode || !MoveHistory.CanRedo()) {
        return false;
    }
    const TMove m = MoveHistory.Retake();
    if (CellAt(m.FromCol, m.FromRow) != m.Block) {
        MoveHistory.Clear();
        return false;
    }
    Replay(m.FromCol, m.FromRow, m.ToCol, m.ToRow);
    return true;
}

std::int32_t TPuzzleBoard::NextBlock(std::int32_t n, bool forward) const {
    std::vector<std::int32_t> order;
    for (std::int32_t row = 0; row < BoardRows; ++row) {
        for (std::int32_t col = 0; col < BoardColumns; ++col) {
            if (IsBlockNumber(Board[col][row])) {
                order.push_back(Board[col][row]);
            }
        }
    }
    if (order.empty()) {
        return -1;
    }
    const auto count = static_cast<std::int32_t>(order.size());
    std::int32_t at = -1;
    for (std::int32_t i = 0; i < count; ++i) {
        if (order[static_cast<std::size_t>(i)] == n) {
            at = i;
        }
    }
    if (at < 0) {
        return forward ? order.front() : order.back();
    }
    return order[static_cast<std::size_t>((at + (forward ? 1 : count - 1)) % count)];
}

bool TPuzzleBoard::SlideBlock(std::int32_t n, std::int32_t dc, std::int32_t dr) {
    std::int32_t c = 0;
    std::int32_t r = 0;
    if (DemoMode || !FindAnchor(n, c, r)) {
        return false;
    }
    const std::uint64_t before = BlocksMoved;
    // A press on the anchor and a release on the neighbouring cell.
    SelectAt(c, r);
    MoveSelected(c + dc, r + dr);
    ClearMoveFlags();
    return BlocksMoved != before;
}

} // namespace quarrow
