// SPDX-License-Identifier: GPL-3.0-or-later
// The layer's Xlib error handler. SDL wakes its own event wait by sending the
// waiting window an event over a second connection. When that window has just
// been remade or destroyed, the server answers BadWindow, and Xlib's default
// handler would end the game with status 1 (seen on quitting under load).
// Nothing is lost by such a wake-up going nowhere; every other error goes on
// to the handler before.
#pragma once

namespace dx {

/// Installs the handler once, when SDL draws through Xlib (the x11 driver);
/// elsewhere, or built without Xlib, does nothing.
void KeepWakeupsToGoneWindowsHarmless();

} // namespace dx
