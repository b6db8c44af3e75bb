// SPDX-License-Identifier: GPL-3.0-or-later
// The back buffer: a 16-bit RGB565 surface the game draws on and tests read.
#include "dxdraws.h"

#include "sdl_ptrs.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace dx {

TDirectDrawSurface::TDirectDrawSurface(int width, int height)
    : width_(width), height_(height),
      surface_(Checked(SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565),
                       "Cannot make the back buffer")) {}

TDirectDrawSurface::~TDirectDrawSurface() {
    // The canvas draws on the surface: it goes first.
    canvas_.reset();
}

std::uint16_t* TDirectDrawSurface::Pixels() const {
    return static_cast<std::uint16_t*>(surface_->pixels);
}

int TDirectDrawSurface::Pitch() const {
    return surface_->pitch;
}

std::uint16_t TDirectDrawSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) +
                      static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    return reinterpret_cast<const std::uint16_t*>(row)[x];
}

void TDirectDrawSurface::Fill(std::uint32_t devColor) {
    // Plain stores: SDL's fill streams past the cache, and the frame's blits
    // right after it then start from memory.
    const auto color = static_cast<std::uint16_t>(devColor & 0xFFFF);
    auto* bytes = static_cast<std::uint8_t*>(surface_->pixels);
    const auto rowBytes = static_cast<std::size_t>(width_) * 2;
    if ((color & 0xFF) == (color >> 8) && static_cast<std::size_t>(surface_->pitch) == rowBytes) {
        std::memset(bytes, color & 0xFF, rowBytes * static_cast<std::size_t>(height_));
        return;
    }
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
        if ((color & 0xFF) == (color >> 8)) {
            std::memset(row, color & 0xFF, rowBytes);
        } else {
            std::fill_n(reinterpret_cast<std::uint16_t*>(row), width_, color);
        }
    }
}

TCanvas& TDirectDrawSurface::Canvas() {
    if (!canvas_) {
        canvas_.reset(new TCanvas(surface_.get()));
    }
    canvas_->held_ = true;
    return *canvas_;
}

} // namespace dx
