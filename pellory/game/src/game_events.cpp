// SPDX-License-Identifier: GPL-3.0-or-later
#include "game_events.h"

#include <utility>

namespace Games {

namespace {
// Keeps one listener for the whole program: setting a new one replaces the last, and an event
// raised while none is set is dropped.
TGameEventListener& Listener() {
    static TGameEventListener listener;
    return listener;
}
} // namespace

void SetGameEventListener(TGameEventListener NewListener) {
    Listener() = std::move(NewListener);
}

void RaiseGameEvent(TGameEvent Event) {
    if (const auto& listener = Listener()) {
        listener(Event);
    }
}

} // namespace Games
