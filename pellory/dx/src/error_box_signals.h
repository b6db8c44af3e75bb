// SPDX-License-Identifier: GPL-3.0-or-later
// The error box and the quit signals. SDL turns SIGINT and SIGTERM into a
// quit event, which only its event loop reads; the error box blocks that loop
// (on X11 SDL forks a child to show the box and waits for it), so a terminal's
// Ctrl+C or a SIGTERM would wait until someone clicks the box away. While the
// box is up both signals therefore take their default action and end the
// process at once, and the box's child, should SDL make one, is killed when the
// game ends. Nothing is lost: the box only reports an error.
#pragma once

#include <signal.h>

namespace dx {

/// Held while the error box is up.
class TErrorBoxScope {
public:
    TErrorBoxScope();
    ~TErrorBoxScope();
    TErrorBoxScope(const TErrorBoxScope&) = delete;
    TErrorBoxScope& operator=(const TErrorBoxScope&) = delete;

private:
    static constexpr int Signals[2] = {SIGINT, SIGTERM};
    struct sigaction old_[2]{};
    bool saved_[2] = {false, false};
};

} // namespace dx
