// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz entry for Quarrow's board and solver, shared by the libFuzzer
// executable and the plain driver that the tests run.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarrow::fuzz {

/// Makes cells of the bytes (any codes at all, or a stored layout), checks
/// them, solves them and replays the solution through the move rules, then
/// plays the window's events (presses, releases, keyboard slides, undo, redo,
/// script lines) as the rest of the bytes choose. Aborts on a broken promise.
int FuzzBoard(const std::uint8_t* data, std::size_t size);

} // namespace quarrow::fuzz
