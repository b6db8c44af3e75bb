// SPDX-License-Identifier: GPL-3.0-or-later
#include "x_errors.h"

#include <SDL.h>

#include <cstring>
#if defined(PELLORY_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace dx {

#if defined(PELLORY_HAVE_X11)
namespace {

XErrorHandler PreviousXErrorHandler = nullptr;

int IgnoreWakeupsToGoneWindows(Display* display, XErrorEvent* error) {
    // Both codes must match: a BadWindow from any other request still reaches the previous
    // handler.
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return PreviousXErrorHandler != nullptr ? PreviousXErrorHandler(display, error) : 0;
}

} // namespace

void KeepWakeupsToGoneWindowsHarmless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // The driver is null until SDL's video is up, so an earlier call installs nothing. Installing
    // twice would save this handler as its own predecessor, and passing an error on would recurse
    // endlessly.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0 && PreviousXErrorHandler == nullptr) {
        PreviousXErrorHandler = XSetErrorHandler(IgnoreWakeupsToGoneWindows);
    }
}
#else
void KeepWakeupsToGoneWindowsHarmless() {}
#endif

} // namespace dx
