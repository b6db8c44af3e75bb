// SPDX-License-Identifier: GPL-3.0-or-later
// What happens in a frame that something outside the frame may want to hear
// of (the sounds, the journey's counters, tests): raised from the frame in
// which it happens, handed to one listener at once.
#pragma once

#include <cstdint>
#include <functional>

namespace Games {

enum class TGameEvent : std::uint8_t {
    Jump,          ///< the walker leaves the ground in a jump
    Land,          ///< the walker meets the ground after a fall
    Burst,         ///< an item bursts
    Board,         ///< the walker steps onto a moving platform
    CheckpointLit, ///< journey: a checkpoint post lights
    FellOut,       ///< journey: the walker left the level and is put back
    ExitReached,   ///< journey: the flag is touched
    MenuMove,      ///< chooser or pause screen: the choice moves
    MenuChoose,    ///< chooser or pause screen: a choice is taken
};

using TGameEventListener = std::function<void(TGameEvent)>;

/// Installs the one listener (an empty function removes it).
void SetGameEventListener(TGameEventListener Listener);
/// Hands Event to the listener, if there is one.
void RaiseGameEvent(TGameEvent Event);

} // namespace Games
