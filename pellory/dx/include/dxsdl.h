// SPDX-License-Identifier: GPL-3.0-or-later
// The one deleter for the SDL objects the layer owns, so members of the
// public classes can hold them in unique_ptr without including SDL. The
// named pointer types and the checked constructors are in src/sdl_ptrs.h.
#pragma once

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct _TTF_Font;
struct _SDL_Joystick;
struct _SDL_GameController;

namespace dx {

/// Releases each kind of SDL object with its own free call; null is ignored.
struct TSdlDeleter {
    void operator()(SDL_Window* p) const noexcept;
    void operator()(SDL_Renderer* p) const noexcept;
    void operator()(SDL_Texture* p) const noexcept;
    void operator()(SDL_Surface* p) const noexcept;
    void operator()(_TTF_Font* p) const noexcept;
    void operator()(_SDL_Joystick* p) const noexcept;
    void operator()(_SDL_GameController* p) const noexcept;
};

/// An SDL object owned alone.
template <class T> using TSdlPtr = std::unique_ptr<T, TSdlDeleter>;

} // namespace dx
