// SPDX-License-Identifier: GPL-3.0-or-later
// The moves made since the last reset, with the ones taken back, for undo,
// redo and the hint's count. Plain data: the board records and replays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarrow {

/// One single-cell slide: block `Block` moved its anchor from (FromCol,
/// FromRow) to (ToCol, ToRow).
struct TMove {
    std::int32_t Block;
    std::int32_t FromCol;
    std::int32_t FromRow;
    std::int32_t ToCol;
    std::int32_t ToRow;
    bool operator==(const TMove&) const = default;
};

class TMoveHistory {
public:
    /// A new move: it ends whatever was taken back.
    void Record(const TMove& m) {
        Done.push_back(m);
        Undone.clear();
    }
    void Clear() {
        Done.clear();
        Undone.clear();
    }
    bool CanUndo() const { return !Done.empty(); }
    bool CanRedo() const { return !Undone.empty(); }
    /// Moves the last move made onto the taken-back list and returns it.
    TMove TakeBack() {
        const TMove m = Done.back();
        Done.pop_back();
        Undone.push_back(m);
        return m;
    }
    /// Moves the last move taken back onto the made list and returns it.
    TMove Retake() {
        const TMove m = Undone.back();
        Undone.pop_back();
        Done.push_back(m);
        return m;
    }
    /// Moves made since the last reset, less those taken back.
    std::size_t MovesMade() const { return Done.size(); }
    const std::vector<TMove>& Made() const { return Done; }

private:
    std::vector<TMove> Done;
    std::vector<TMove> Undone;
};

} // namespace quarrow
