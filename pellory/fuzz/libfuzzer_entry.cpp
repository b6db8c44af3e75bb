// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer's entry for one fuzz executable; PELLORY_FUZZ_ENTRY names which
// of the engine's entries it runs.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    return pellory_fuzz::PELLORY_FUZZ_ENTRY(Data, Size);
}
