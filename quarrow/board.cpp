#include "board.h"

namespace quarrow {

std::int32_t SelCol = 0;
std::int32_t SelRow = 0;
bool DemoMode = false;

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

std::int32_t TPuzzleBoard::CellAt(std::int32_t c, std::int32_t r) const {
    return IsOnBoard(c, r) ? Board[c][r] : CellOutside;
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

void TPuzzleBoard::ResetBoard() {
    for (auto& column : Board) {
        for (auto& cell : column) {
            cell = CellCovered;
        }
    }
    Board[0][0] = 2;
    Board[1][0] = 1;
    Board[3][0] = 3;
    Board[0][2] = 4;
    Board[1][2] = 6;
    Board[3][2] = 5;
    Board[1][3] = 8;
    Board[2][3] = 9;
    Board[0][4] = 7;
    Board[3][4] = 0;
    Board[1][4] = CellEmpty;
    Board[2][4] = CellEmpty;
    ClearMoveFlags();
    DemoMode = false;
    DrawBoard();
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
            for (std::int32_t i = 0; i < size.Width; ++i) {
                for (std::int32_t j = 0; j < size.Height; ++j) {
                    Board[a + i][r + j] = CellEmpty;
                }
            }
            for (std::int32_t i = 0; i < size.Width; ++i) {
                for (std::int32_t j = 0; j < size.Height; ++j) {
                    Board[na + i][nr + j] = CellCovered;
                }
            }
            Board[na][nr] = v;
        }
    }

    DrawBoard();
    if (IsSolved()) {
        ShowWinMessage();
        ResetBoard();
    }
}

bool TPuzzleBoard::PlayScriptLine(std::string_view line) {
    TScriptLine step{};
    if (!ParseScriptLine(line, step)) {
        return false;
    }
    // Column by column, row by row: the first cell holding the block is its
    // anchor (a block number stands in one cell only).
    bool found = false;
    for (std::int32_t c = 0; c < BoardColumns && !found; ++c) {
        for (std::int32_t r = 0; r < BoardRows && !found; ++r) {
            if (Board[c][r] == step.Block) {
                SelCol = c;
                SelRow = r;
                found = true;
            }
        }
    }
    MoveSelected(step.Column, step.Row);
    return true;
}

} // namespace quarrow
