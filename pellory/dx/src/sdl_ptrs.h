// SPDX-License-Identifier: GPL-3.0-or-later
// Owning pointers for SDL objects, and a check that turns a null from an SDL
// create call into an error at the call, with SDL's own reason.
#pragma once

#include "dxsdl.h"
#include "dxtypes.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

namespace dx {

using WindowPtr = TSdlPtr<SDL_Window>;
using RendererPtr = TSdlPtr<SDL_Renderer>;
using TexturePtr = TSdlPtr<SDL_Texture>;
using SurfacePtr = TSdlPtr<SDL_Surface>;
using FontPtr = TSdlPtr<TTF_Font>;
using JoystickPtr = TSdlPtr<SDL_Joystick>;
using GameControllerPtr = TSdlPtr<SDL_GameController>;

/// Takes ownership of what an SDL create call returned; a null raises
/// EDXError with what (may be empty) and SDL's error text.
template <class T> TSdlPtr<T> Checked(T* made, const std::string& what = {}) {
    if (made == nullptr) {
        const std::string reason = SDL_GetError();
        throw EDXError(what.empty() ? reason : what + ": " + reason);
    }
    return TSdlPtr<T>(made);
}

} // namespace dx
