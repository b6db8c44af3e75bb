// SPDX-License-Identifier: GPL-3.0-or-later
// Shortest solutions of the puzzle: breadth-first search over positions, one
// single-cell slide of one block per step, blocks of one shape interchangeable.
// The window's hint, `quarrow --solve` and the tests all call `Solve`.
#pragma once

#include "quarrow/board.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

struct TSolution {
    enum class TStatus {
        Found,        ///< `Moves` is a shortest solution (empty when already solved)
        Unsolvable,   ///< no sequence of moves reaches the solved test
        Inconsistent, ///< the cells are no board; `Error` says why
    };
    TStatus Status = TStatus::Inconsistent;
    /// Each a demo-script line: block, target column, target row of its anchor.
    std::vector<TScriptLine> Moves;
    std::string Error;
    /// Positions the search reached (blocks of one shape counted as one).
    std::size_t PositionsSeen = 0;
};

/// A shortest sequence of single-cell moves from `cells` to a board whose
/// cell (1, 3) holds block 1 (the solved test), each move legal by the free-
/// direction rule. Among equally short ones the search's order picks one.
TSolution Solve(const TCells& cells);

/// "p c r", the demo script's form.
std::string FormatScriptLine(const TScriptLine& line);

} // namespace quarrow
