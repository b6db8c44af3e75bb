// SPDX-License-Identifier: GPL-3.0-or-later
#include "sdl_ptrs.h"

namespace dx {

void TSdlDeleter::operator()(SDL_Window* p) const noexcept {
    SDL_DestroyWindow(p);
}
void TSdlDeleter::operator()(SDL_Renderer* p) const noexcept {
    SDL_DestroyRenderer(p);
}
// A renderer takes its textures with it when destroyed, so a texture's owner must let go before
// its renderer's owner does.
void TSdlDeleter::operator()(SDL_Texture* p) const noexcept {
    SDL_DestroyTexture(p);
}
// SDL counts the references to a surface: its pixels are freed with the last one.
void TSdlDeleter::operator()(SDL_Surface* p) const noexcept {
    SDL_FreeSurface(p);
}
void TSdlDeleter::operator()(TTF_Font* p) const noexcept {
    TTF_CloseFont(p);
}
void TSdlDeleter::operator()(SDL_Joystick* p) const noexcept {
    SDL_JoystickClose(p);
}
void TSdlDeleter::operator()(SDL_GameController* p) const noexcept {
    SDL_GameControllerClose(p);
}

} // namespace dx
