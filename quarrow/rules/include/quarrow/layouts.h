// SPDX-License-Identifier: GPL-3.0-or-later
// The start layouts of the ten blocks, as data: the original first, the rest
// from easy to hard by the length of their shortest solution (checked by the
// rules' tests with the solver).
#pragma once

#include "quarrow/cells.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quarrow {

struct TLayout {
    /// A short name in Chinese (UTF-8).
    const char* Name;
    /// Single-cell moves in a shortest solution.
    std::int32_t Shortest;
    /// Row by row, left to right: the number of the block on each of the 20
    /// cells, or '.' where it is empty.
    const char* Cells;
};

/// All layouts; [0] is the original.
std::span<const TLayout> Layouts();

/// Sets out `cells` from a layout's picture. Empty on success, else why the
/// picture is no board of the ten blocks (and `cells` is unspecified).
std::string FillLayout(const char* picture, TCells& cells);

/// Five lines of four cells, "2 1 1 3": the block on each cell or '.', as
/// the layouts are stored and `quarrow --layouts` prints them.
std::string LayoutRows(const TCells& cells);

} // namespace quarrow
