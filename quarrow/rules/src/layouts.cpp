// SPDX-License-Identifier: GPL-3.0-or-later
#include "quarrow/layouts.h"

#include <array>
#include <cstring>

namespace quarrow {

namespace {

// Found by `quarrow_layout_search` and checked by the rules' tests: each
// length is the solver's, confirmed by a second search on the move rules.
constexpr std::array<TLayout, 13> Table = {{
    {"经典开局", 116,
     "2113"
     "2113"
     "4665"
     "4895"
     "7..0"},
    {"小试牛刀", 13,
     "9668"
     "5114"
     "5114"
     "2703"
     "2..3"},
    {"轻车熟路", 20,
     ".668"
     ".211"
     "7211"
     "5043"
     "5943"},
    {"初露锋芒", 30,
     "0667"
     "3114"
     "3114"
     "9.52"
     ".852"},
    {"渐入佳境", 40,
     ".66."
     "3911"
     "3211"
     "5240"
     "5847"},
    {"曲径通幽", 50,
     "9075"
     "2115"
     "2114"
     "38.4"
     "366."},
    {"峰回路转", 60,
     "7980"
     "2311"
     "2311"
     "5466"
     "54.."},
    {"迂回前进", 70,
     "1170"
     "1139"
     "5432"
     "5482"
     ".66."},
    {"层层设防", 80,
     "2589"
     "2511"
     ".711"
     "30.4"
     "3664"},
    {"重重围困", 90,
     "5211"
     "5211"
     "7934"
     "6634"
     "8.0."},
    {"步步为营", 100,
     "5..0"
     "5811"
     "6611"
     "7243"
     "9243"},
    {"困兽犹斗", 110,
     "0115"
     "2115"
     "2663"
     "9.43"
     "7.48"},
    {"千回百转", 124,
     "211."
     "211."
     "6637"
     "5834"
     "5094"},
}};

} // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const TLayout> Layouts() {
    return Table;
}

std::string FillLayout(const char* picture, TCells& cells) {
    constexpr std::size_t CellCount = BoardColumns * BoardRows;
    // The null test has to precede strlen. The exact length keeps each index r * BoardColumns + c,
    // at most 4 * 4 + 3 = 19, inside the picture.
    if (picture == nullptr || std::strlen(picture) != CellCount) {
        return "a layout has 20 cells";
    }
    // Off the board this gives '\0', which equals no digit, so cells on the left and top edges
    // find no neighbour there. Without the test, column -1 of row 1 would read index 3, the last
    // cell of row 0.
    const auto at = [picture](std::int32_t c, std::int32_t r) {
        return IsOnBoard(c, r) ? picture[r * BoardColumns + c] : '\0';
    };
    for (std::int32_t c = 0; c < BoardColumns; ++c) {
        for (std::int32_t r = 0; r < BoardRows; ++r) {
            // In a picture starting "2113" "2113", the 1 at (1, 0) has no 1 to its left or above
            // and becomes the anchor; (2, 0) is covered through its left neighbour and (1, 1)
            // through the one above.
            const char ch = at(c, r);
            if (ch == '.') {
                cells[c][r] = CellEmpty;
            } else if (ch >= '0' && ch <= '9') {
                // The anchor is the block's top-left cell: no cell of the same
                // block left of it or above it.
                cells[c][r] = at(c - 1, r) == ch || at(c, r - 1) == ch ? CellCovered : ch - '0';
            } else {
                return "cell " + CellText(c, r) + " is '" + std::string(1, ch) +
                       "', not a block number or '.'";
            }
        }
    }
    // Catches a digit drawn in two separate places, which yields two anchors, and a block left out
    // of the picture.
    if (std::string fault = BoardInconsistency(cells, TCompleteness::AllBlocks); !fault.empty()) {
        return fault;
    }
    // Each block's picture must be its shape exactly, no more cells.
    if (LayoutRows(cells) != [picture] {
            // Respaces the picture into the exact form LayoutRows returns, so the two can be
            // compared as strings; a change to the separators there must be made here too.
            std::string rows;
            for (std::int32_t r = 0; r < BoardRows; ++r) {
                for (std::int32_t c = 0; c < BoardColumns; ++c) {
                    rows += picture[r * BoardColumns + c];
                    rows += c + 1 < BoardColumns ? ' ' : '\n';
                }
            }
            return rows;
        }()) {
        // Reached when the codes are consistent but a covered cell is drawn with the wrong number.
        // With 3 on (1, 0) alone and 2 on (0, 1), (0, 2) and (1, 1), both standing shapes find
        // their covered cells, yet (1, 1) belongs to 3.
        return "a block's cells do not match its shape";
    }
    return {};
}

// Covered cells don't say whose they are, so each anchor first paints its number over its whole
// shape in `owner`, and the text is read from that.
std::string LayoutRows(const TCells& cells) {
    std::array<std::array<char, BoardRows>, BoardColumns> owner{};
    for (auto& column : owner) {
        column.fill('.');
    }
    for (std::int32_t c = 0; c < BoardColumns; ++c) {
        for (std::int32_t r = 0; r < BoardRows; ++r) {
            const std::int32_t v = cells[c][r];
            if (!IsBlockNumber(v)) {
                continue;
            }
            const TBlockSize size = BlockSize(v);
            for (std::int32_t i = 0; i < size.Width; ++i) {
                for (std::int32_t j = 0; j < size.Height; ++j) {
                    // The cells need not have passed the consistency check; a block reaching over
                    // the edge is cut off instead of written past the array.
                    if (IsOnBoard(c + i, r + j)) {
                        owner[static_cast<std::size_t>(c + i)][static_cast<std::size_t>(r + j)] =
                            static_cast<char>('0' + v);
                    }
                }
            }
        }
    }
    std::string rows;
    // Rows are the outer loop because the text runs row by row, while the cells are stored by
    // column. The last row ends in a newline too, giving 5 * 8 = 40 characters.
    for (std::int32_t r = 0; r < BoardRows; ++r) {
        for (std::int32_t c = 0; c < BoardColumns; ++c) {
            rows += owner[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            rows += c + 1 < BoardColumns ? ' ' : '\n';
        }
    }
    return rows;
}

} // namespace quarrow
