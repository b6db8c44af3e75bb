// SPDX-License-Identifier: GPL-3.0-or-later
// The fuzz entries. Each takes any byte string and aborts on a
// crash, a sanitizer report or a broken invariant; each returns 0.
//
// libfuzzer_entry.cpp turns one of them into LLVMFuzzerTestOneInput for a
// libFuzzer executable; the smoke driver calls both directly.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pellory_fuzz {

/// The bytes are a map: loaded, saved, checked line by line, then edited by a
/// few operations (hit search, relink, delete, add, clear) chosen by the same
/// bytes. No walker: fast, for millions of inputs.
int FuzzMapLoad(const std::uint8_t* Data, std::size_t Size);

/// Byte 0 chooses how the rest becomes a level (see engine_step_fuzz.cpp);
/// the level is loaded, set up as the game sets it up, and the walker is
/// stepped for 64 ticks with held keys read from the input's end.
int FuzzEngineStep(const std::uint8_t* Data, std::size_t Size);

/// Byte 0 chooses the level's shape, the start and the frame limit (see
/// reach_search_fuzz.cpp); the rest is the map, searched by reach::Search and
/// its answer checked by replaying routes through the engine.
int FuzzReachSearch(const std::uint8_t* Data, std::size_t Size);

/// The bytes are a level text: read, checked, written and read again.
int FuzzLevelText(const std::uint8_t* Data, std::size_t Size);

/// The bytes are a replay file (read from a scratch file of the process) and,
/// split at zero bytes, pellory's arguments.
int FuzzReplay(const std::uint8_t* Data, std::size_t Size);

/// The bytes are a sequence of the level editor document's edits.
int FuzzLeveldocEdits(const std::uint8_t* Data, std::size_t Size);

/// The bytes are the text of the user's gamepad mappings file.
int FuzzGamepadMappings(const std::uint8_t* Data, std::size_t Size);

} // namespace pellory_fuzz
