// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry point for Quarrow's board and solver.
#include "board_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return quarrow::fuzz::FuzzBoard(data, size);
}
