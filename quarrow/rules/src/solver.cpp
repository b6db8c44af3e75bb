// SPDX-License-Identifier: GPL-3.0-or-later
#include "quarrow/solver.h"

#include <algorithm>
#include <array>

namespace quarrow {

namespace {

constexpr int CellCount = BoardColumns * BoardRows;

// A position packs the shape anchored in each cell into three bits (cell i =
// column * 5 + row), so blocks of one shape are interchangeable and 20 cells
// fit in 60 bits.
enum TShape : std::uint8_t { NoAnchor = 0, Big = 1, Tall = 2, Wide = 3, Small = 4 };
using TKey = std::uint64_t;

constexpr int Index(int c, int r) {
    return c * BoardRows + r;
}

// One block of each shape, whose size the rules give.
constexpr std::array<std::int32_t, 5> ShapeBlock = {-1, 1, 2, 6, 0};

TShape ShapeOf(std::int32_t block) {
    const TBlockSize size = BlockSize(block);
    return size.Width == 2 ? (size.Height == 2 ? Big : Wide) : (size.Height == 2 ? Tall : Small);
}

int ShapeWidth(int shape) {
    return BlockSize(ShapeBlock[static_cast<std::size_t>(shape)]).Width;
}
int ShapeHeight(int shape) {
    return BlockSize(ShapeBlock[static_cast<std::size_t>(shape)]).Height;
}

// The search's order of directions: left, right, up, down, as the move rule
// tries them.
constexpr std::array<int, 4> StepCol = {-1, 1, 0, 0};
constexpr std::array<int, 4> StepRow = {0, 0, -1, 1};

constexpr int SolvedAnchor = Index(SolvedColumn, SolvedRow);

TShape ShapeAt(TKey key, int i) {
    return static_cast<TShape>((key >> (3 * i)) & 7U);
}

struct TNode {
    TKey Key;
    std::int32_t Parent; // -1 for the start
    std::uint8_t FromCell;
    std::uint8_t Direction;
};

// Cells as bits (bit i = cell i) that a shape anchored at a cell covers, and
// the cells a one-cell step in each direction newly needs (0 for a step off
// the board), made once.
struct TShapeMasks {
    std::array<std::array<std::uint32_t, CellCount>, 5> Covers{};
    std::array<std::array<std::array<std::uint32_t, 4>, CellCount>, 5> Needs{};
};

const TShapeMasks& Masks() {
    static const TShapeMasks masks = [] {
        TShapeMasks m;
        const auto cover = [](int shape, int c, int r) {
            std::uint32_t bits = 0;
            for (int dc = 0; dc < ShapeWidth(shape); ++dc) {
                for (int dr = 0; dr < ShapeHeight(shape); ++dr) {
                    bits |= std::uint32_t{1} << Index(c + dc, r + dr);
                }
            }
            return bits;
        };
        const auto fits = [](int shape, int c, int r) {
            return c >= 0 && r >= 0 && c + ShapeWidth(shape) <= BoardColumns &&
                   r + ShapeHeight(shape) <= BoardRows;
        };
        for (int shape = Big; shape <= Small; ++shape) {
            for (int i = 0; i < CellCount; ++i) {
                const int c = i / BoardRows;
                const int r = i % BoardRows;
                if (!fits(shape, c, r)) {
                    continue;
                }
                const std::uint32_t here = cover(shape, c, r);
                m.Covers[static_cast<std::size_t>(shape)][static_cast<std::size_t>(i)] = here;
                for (std::size_t d = 0; d < 4; ++d) {
                    const int nc = c + StepCol[d];
                    const int nr = r + StepRow[d];
                    if (fits(shape, nc, nr)) {
                        m.Needs[static_cast<std::size_t>(shape)][static_cast<std::size_t>(i)][d] =
                            cover(shape, nc, nr) & ~here;
                    }
                }
            }
        }
        return m;
    }();
    return masks;
}

// Each move from `key`: the anchor that moves, the direction and the new key.
template <typename F> void ForEachMove(TKey key, F&& visit) {
    const TShapeMasks& masks = Masks();
    std::array<std::uint8_t, 10> anchor{};
    std::array<std::uint8_t, 10> shape{};
    std::size_t blocks = 0;
    std::uint32_t taken = 0;
    for (int i = 0; i < CellCount && blocks < anchor.size(); ++i) {
        const TShape s = ShapeAt(key, i);
        if (s != NoAnchor) {
            anchor[blocks] = static_cast<std::uint8_t>(i);
            shape[blocks] = s;
            ++blocks;
            taken |= masks.Covers[s][static_cast<std::size_t>(i)];
        }
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        const int i = anchor[b];
        const TShape s = static_cast<TShape>(shape[b]);
        for (std::size_t d = 0; d < 4; ++d) {
            const std::uint32_t needs = masks.Needs[s][static_cast<std::size_t>(i)][d];
            if (needs == 0 || (needs & taken) != 0) {
                continue;
            }
            const int ni = i + StepCol[d] * BoardRows + StepRow[d];
            const TKey next = (key & ~(TKey{7} << (3 * i))) | (TKey{s} << (3 * ni));
            visit(i, static_cast<int>(d), next);
        }
    }
}

// The positions seen, as an open-addressing table: the search makes tens of
// thousands of look-ups, most of them for positions already seen, and a
// node-based map would allocate for each.
class TSeenSet {
public:
    TSeenSet() : Slots(std::size_t{1} << 16, 0) {}
    /// Adds `key`; false when it was there already.
    bool Insert(TKey key) {
        if (2 * (Count + 1) > Slots.size()) {
            Grow();
        }
        return Place(Slots, key | Used);
    }

private:
    // Keys use 60 bits; the top bit marks a slot in use.
    static constexpr TKey Used = TKey{1} << 63;
    static std::size_t Hash(TKey k) {
        // splitmix64's finaliser: the keys differ in a few bits only.
        k ^= k >> 30;
        k *= 0xbf58476d1ce4e5b9ULL;
        k ^= k >> 27;
        k *= 0x94d049bb133111ebULL;
        k ^= k >> 31;
        return static_cast<std::size_t>(k);
    }
    bool Place(std::vector<TKey>& slots, TKey marked) {
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = Hash(marked) & mask;; i = (i + 1) & mask) {
            if (slots[i] == marked) {
                return false;
            }
            if (slots[i] == 0) {
                slots[i] = marked;
                ++Count;
                return true;
            }
        }
    }
    void Grow() {
        std::vector<TKey> bigger(Slots.size() * 2, 0);
        Count = 0;
        for (const TKey k : Slots) {
            if (k != 0) {
                Place(bigger, k);
            }
        }
        Slots.swap(bigger);
    }
    std::vector<TKey> Slots;
    std::size_t Count = 0;
};

} // namespace

TSolution Solve(const TCells& cells) {
    TSolution out;
    out.Error = BoardInconsistency(cells);
    if (!out.Error.empty()) {
        out.Status = TSolution::TStatus::Inconsistent;
        return out;
    }
    std::int32_t bigCol = 0;
    std::int32_t bigRow = 0;
    if (!FindAnchor(cells, 1, bigCol, bigRow)) {
        // Without the big block nothing can stand in front of the exit.
        out.Status = TSolution::TStatus::Unsolvable;
        return out;
    }
    TKey start = 0;
    for (int c = 0; c < BoardColumns; ++c) {
        for (int r = 0; r < BoardRows; ++r) {
            if (IsBlockNumber(cells[c][r])) {
                start |= TKey{ShapeOf(cells[c][r])} << (3 * Index(c, r));
            }
        }
    }

    std::vector<TNode> nodes;
    TSeenSet seen;
    nodes.reserve(std::size_t{1} << 15);
    nodes.push_back({start, -1, 0, 0});
    seen.Insert(start);
    std::int32_t goal = IsSolved(cells) ? 0 : -1;
    for (std::size_t head = 0; head < nodes.size() && goal < 0; ++head) {
        const TKey key = nodes[head].Key;
        ForEachMove(key, [&](int from, int direction, TKey next) {
            if (goal >= 0 || !seen.Insert(next)) {
                return;
            }
            nodes.push_back({next, static_cast<std::int32_t>(head), static_cast<std::uint8_t>(from),
                             static_cast<std::uint8_t>(direction)});
            if (ShapeAt(next, SolvedAnchor) == Big) {
                goal = static_cast<std::int32_t>(nodes.size()) - 1;
            }
        });
    }
    out.PositionsSeen = nodes.size();
    if (goal < 0) {
        out.Status = TSolution::TStatus::Unsolvable;
        return out;
    }

    std::vector<std::int32_t> path;
    for (std::int32_t n = goal; nodes[static_cast<std::size_t>(n)].Parent >= 0;
         n = nodes[static_cast<std::size_t>(n)].Parent) {
        path.push_back(n);
    }
    // Replay on the numbered cells to name the block each step moves.
    TCells board{};
    std::copy(&cells[0][0], &cells[0][0] + BoardColumns * BoardRows, &board[0][0]);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const TNode& node = nodes[static_cast<std::size_t>(*it)];
        const int c = node.FromCell / BoardRows;
        const int r = node.FromCell % BoardRows;
        const int nc = c + StepCol[node.Direction];
        const int nr = r + StepRow[node.Direction];
        const std::int32_t block = board[c][r];
        MoveBlock(board, c, r, nc, nr);
        out.Moves.push_back({block, nc, nr});
    }
    // A big-shaped block at the exit is block 1: only block 1 is big.
    out.Status = TSolution::TStatus::Found;
    return out;
}

std::string FormatScriptLine(const TScriptLine& line) {
    return std::to_string(line.Block) + ' ' + std::to_string(line.Column) + ' ' +
           std::to_string(line.Row);
}

} // namespace quarrow
