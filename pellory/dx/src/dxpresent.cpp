// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface component: choosing a renderer for the window and
// presenting the back buffer in it.
#include "dxdraws.h"

#include "dxclass.h"
#include "pixel_widen.h"
#include "sdl_ptrs.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace dx {

namespace {

// True when an OpenGL renderer runs on a rasteriser in software (Mesa's
// llvmpipe and softpipe, the others below): there the shaders of SDL's GL
// renderer cost many times what SDL's own software renderer does.
bool OnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) {
        return false;
    }
    constexpr unsigned GlRenderer = 0x1F01;
    const unsigned char* name = getString(GlRenderer);
    if (name == nullptr) {
        return false;
    }
    std::string lower(reinterpret_cast<const char*>(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* software :
         {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader", "gdi generic"}) {
        if (lower.find(software) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether the machine may have a GPU to draw with: on Linux, a DRM render
// node. Without one every GL there is is software, and trying it first would
// cost a context, its libraries and a remade window for nothing.
bool MayHaveGpu() {
#if defined(__linux__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

// Whether SDL's own blit widens every RGB565 value to format (a 32-bit
// 0xAARRGGBB one) exactly as Widen565 does, and with which top byte: then
// the present may widen the frame itself and the window shows the same
// pixels. Asked once per format.
bool SdlWidensAsWe(Uint32 format, std::uint32_t& top) {
    struct Answer {
        Uint32 format;
        bool same;
        std::uint32_t top;
    };
    static std::vector<Answer> answers;
    for (const Answer& a : answers) {
        if (a.format == format) {
            top = a.top;
            return a.same;
        }
    }
    bool same = false;
    std::uint32_t foundTop = 0;
    const SurfacePtr all(SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 16, SDL_PIXELFORMAT_RGB565));
    const SurfacePtr wide(SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, format));
    if (all != nullptr && wide != nullptr) {
        for (int y = 0; y < 256; ++y) {
            auto* row = reinterpret_cast<std::uint16_t*>(static_cast<std::uint8_t*>(all->pixels) +
                                                         y * all->pitch);
            for (int x = 0; x < 256; ++x) {
                row[x] = static_cast<std::uint16_t>(y * 256 + x);
            }
        }
        SDL_SetSurfaceBlendMode(all.get(), SDL_BLENDMODE_NONE);
        if (SDL_BlitSurface(all.get(), nullptr, wide.get(), nullptr) == 0) {
            foundTop = *static_cast<const std::uint32_t*>(wide->pixels) & 0xFF000000u;
            same = true;
            for (int y = 0; y < 256 && same; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(wide->pixels) + y * wide->pitch);
                for (int x = 0; x < 256 && same; ++x) {
                    same = row[x] == Widen565(static_cast<std::uint16_t>(y * 256 + x), foundTop);
                }
            }
        }
    }
    answers.push_back({format, same, foundTop});
    top = foundTop;
    return same;
}

} // namespace

RendererPtr TDXDraw::MakeWindowSurfacePresenter(SDL_Window* window) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    if ((format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) ||
        !SdlWidensAsWe(format, widenTop_)) {
        return nullptr;
    }
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr || target->format->format != format) {
        return nullptr;
    }
    RendererPtr renderer(SDL_CreateSoftwareRenderer(target));
    if (renderer != nullptr) {
        onWindowSurface_ = true;
        windowSurface_ = target;
        windowSurfaceW_ = target->w;
        windowSurfaceH_ = target->h;
    }
    return renderer;
}

RendererPtr TDXDraw::MakePresenter(SDL_Window* window) {
    // A renderer named by the user (SDL_RENDER_DRIVER) is taken as it is.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named != nullptr && *named != '\0') {
        return Checked(SDL_CreateRenderer(window, -1, 0));
    }
    // SDL's software renderer draws into the window's surface, which must
    // then be the system's own, not one SDL backs with a GL texture again.
    // On a 32-bit window the picture goes straight into the window's
    // surface: the present widens it there itself (SDL's software renderer
    // would copy it through its texture and widen it in a slower loop) and
    // keeps a software renderer on that surface for a scaled picture.
    auto software = [this, window] {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        if (RendererPtr onSurface = MakeWindowSurfacePresenter(window)) {
            return onSurface;
        }
        return Checked(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    };
    if (!MayHaveGpu()) {
        return software();
    }
    RendererPtr renderer = Checked(SDL_CreateRenderer(window, -1, 0));
    if (OnSoftwareGl(renderer.get())) {
        renderer.reset();
        return software();
    }
    return renderer;
}

TRect FitRect(int outW, int outH, int srcW, int srcH) {
    if (outW <= 0 || outH <= 0 || srcW <= 0 || srcH <= 0) {
        return {};
    }
    const long long ow = outW, oh = outH, sw = srcW, sh = srcH;
    long long w, h;
    if (ow * sh <= oh * sw) {
        // The width limits: bars above and below.
        w = ow;
        h = ow * sh / sw;
    } else {
        h = oh;
        w = oh * sw / sh;
    }
    const int x = static_cast<int>((ow - w) / 2);
    const int y = static_cast<int>((oh - h) / 2);
    return {x, y, x + static_cast<int>(w), y + static_cast<int>(h)};
}

TDXDraw::TDXDraw(TDXForm* owner) : owner_(owner), surface_(DisplayWidth, DisplayHeight) {
    surface_.SetTextPainter(MakeTextPainter());
    if (owner_ != nullptr) {
        owner_->draws_.push_back(this);
    }
}

TDXDraw::~TDXDraw() {
    // No events here: the handlers' objects may already be gone.
    ReleaseRenderer();
    if (owner_ != nullptr) {
        TDXForm::Unregister(owner_->draws_, this);
    }
}

void TDXDraw::Initialize() {
    Finalize();
    if (OnInitializing) {
        OnInitializing();
    }
    if (owner_ != nullptr) {
        SDL_Window* window = owner_->Handle();
        if (Options.Contains(doFullScreen)) {
            // The desktop's own mode, with the picture letterboxed: no real
            // mode switch, so nothing to restore if the program stops.
            if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
                char text[96];
                std::snprintf(text, sizeof text, "Display mode cannot be changed (%dx%d %dbit)",
                              DisplayWidth, DisplayHeight, DisplayBitCount);
                throw EDXError(text);
            }
        } else {
            if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0 &&
                SDL_SetWindowFullscreen(window, 0) != 0) {
                throw EDXError(SDL_GetError());
            }
            owner_->ApplyPlacement();
        }
        MakeRenderer();
    }
    initialized_ = true;
    lost_ = false;
    ApplyCursor();
    if (OnInitialize) {
        OnInitialize();
    }
}

void TDXDraw::Finalize() {
    if (!initialized_) {
        return;
    }
    initialized_ = false;
    struct Release {
        TDXDraw* self;
        ~Release() { self->ReleaseRenderer(); }
    } release{this};
    if (OnFinalize) {
        OnFinalize();
    }
}

void TDXDraw::MakeRenderer() {
    ReleaseRenderer();
    SDL_Window* window = owner_->Handle();
    // No vsync: the frame timer paces to 60 Hz itself, and vsync on top of it
    // could halve the rate when its phase falls just behind the blank.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_DEFAULT);
    RendererPtr renderer = MakePresenter(window);
    SDL_RendererInfo info{};
    const bool software = SDL_GetRendererInfo(renderer.get(), &info) == 0 && info.name != nullptr &&
                          std::strcmp(info.name, "software") == 0;
    // SDL's software renderer locks a streaming texture by handing out the
    // texture's own pixels, the same ones each time: there the game draws
    // straight into them, and the present only widens them into the
    // window. Other renderers lock into a buffer they upload from, which is
    // no cheaper than the upload from the back buffer itself.
    TexturePtr texture = Checked(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB565,
                                                   SDL_TEXTUREACCESS_STREAMING, surface_.Width(),
                                                   surface_.Height()));
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    drawsInTexture_ = software && !onWindowSurface_;
    renderer_ = std::move(renderer);
    texture_ = std::move(texture);
    if (drawsInTexture_ && !LockIntoTexture()) {
        drawsInTexture_ = false;
    }
}

bool TDXDraw::LockIntoTexture() {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_.get(), nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    surface_.LendPixels(static_cast<std::uint16_t*>(pixels), pitch);
    locked_ = true;
    return true;
}

void TDXDraw::UnlockTexture() {
    if (locked_) {
        SDL_UnlockTexture(texture_.get());
        locked_ = false;
    }
}

void TDXDraw::ReleaseRenderer() {
    // The picture comes back to the back buffer's own pixels while the
    // texture still holds it.
    surface_.ReturnPixels();
    if (texture_ != nullptr) {
        UnlockTexture();
    }
    locked_ = false;
    drawsInTexture_ = false;
    onWindowSurface_ = false;
    windowSurface_ = nullptr;
    shown_.clear();
    // The texture belongs to the renderer: it goes first.
    texture_.reset();
    renderer_.reset();
}

bool TDXDraw::CanDraw() {
    if (!initialized_) {
        return false;
    }
    if (lost_ && owner_ != nullptr) {
        try {
            MakeRenderer();
        } catch (const EDXError&) {
            return false;
        }
        lost_ = false;
    }
    return true;
}

void TDXDraw::Flip() {
    if (!initialized_) {
        return;
    }
    surface_.ReleaseCanvas();
    if (renderer_ == nullptr || lost_) {
        return;
    }
    if (onWindowSurface_) {
        PresentOnWindowSurface(false);
        return;
    }
    if (!drawsInTexture_) {
        SDL_UpdateTexture(texture_.get(), nullptr, surface_.Pixels(), surface_.Pitch());
    }
    Repaint();
}

void TDXDraw::PresentOnWindowSurface(bool whole) {
    SDL_Window* window = owner_->Handle();
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) {
        return;
    }
    const int w = surface_.Width();
    const int h = surface_.Height();
    if (target != windowSurface_ || target->w != windowSurfaceW_ || target->h != windowSurfaceH_) {
        // The window changed size and SDL made it a new surface: the
        // renderer for scaled pictures moves to it.
        texture_.reset();
        renderer_.reset(SDL_CreateSoftwareRenderer(target));
        windowSurface_ = target;
        windowSurfaceW_ = target->w;
        windowSurfaceH_ = target->h;
        shown_.clear();
        if (renderer_ == nullptr) {
            return;
        }
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB565,
                                         SDL_TEXTUREACCESS_STREAMING, w, h));
        if (texture_ == nullptr) {
            return;
        }
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeLinear);
    }
    presentRect_ = FitRect(target->w, target->h, w, h);
    if (target->w == w && target->h == h) {
        // Only the rows that differ from the picture the window holds are
        // widened and sent; a frame like the last sends one row.
        const auto rowBytes = static_cast<std::size_t>(w) * 2;
        auto backRow = [this](int y) {
            return reinterpret_cast<const std::uint8_t*>(surface_.Pixels()) +
                   static_cast<std::ptrdiff_t>(y) * surface_.Pitch();
        };
        auto shownRow = [&](int y) {
            return reinterpret_cast<std::uint8_t*>(shown_.data()) +
                   static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(rowBytes);
        };
        int first = 0;
        int last = h - 1;
        if (whole || shown_.size() != static_cast<std::size_t>(w) * h) {
            shown_.assign(static_cast<std::size_t>(w) * h, 0);
        } else {
            while (first <= last && std::memcmp(backRow(first), shownRow(first), rowBytes) == 0) {
                ++first;
            }
            while (last >= first && std::memcmp(backRow(last), shownRow(last), rowBytes) == 0) {
                --last;
            }
            if (first > last) {
                // Still a present (a frame is shown each Flip), of one row
                // the window holds already.
                const SDL_Rect none{0, 0, w, 1};
                SDL_UpdateWindowSurfaceRects(window, &none, 1);
                return;
            }
        }
        const bool mustLock = SDL_MUSTLOCK(target);
        if (mustLock && SDL_LockSurface(target) != 0) {
            return;
        }
        Widen565Rows(
            reinterpret_cast<const std::uint16_t*>(backRow(first)), surface_.Pitch(),
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                             static_cast<std::ptrdiff_t>(first) * target->pitch),
            target->pitch, w, last - first + 1, widenTop_);
        if (mustLock) {
            SDL_UnlockSurface(target);
        }
        for (int y = first; y <= last; ++y) {
            std::memcpy(shownRow(y), backRow(y), rowBytes);
        }
        const SDL_Rect rows{0, first, w, last - first + 1};
        SDL_UpdateWindowSurfaceRects(window, &rows, 1);
        return;
    } else {
        const SDL_Rect dst{presentRect_.Left, presentRect_.Top,
                           presentRect_.Right - presentRect_.Left,
                           presentRect_.Bottom - presentRect_.Top};
        SDL_UpdateTexture(texture_.get(), nullptr, surface_.Pixels(), surface_.Pitch());
        if (dst.x != 0 || dst.y != 0 || dst.w != target->w || dst.h != target->h) {
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
        }
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
        SDL_RenderFlush(renderer_.get());
    }
    SDL_UpdateWindowSurface(window);
}

void TDXDraw::Repaint() {
    if (renderer_ == nullptr || !initialized_) {
        return;
    }
    if (onWindowSurface_) {
        // Exposed or resized: the window may hold nothing of the picture.
        PresentOnWindowSurface(true);
        return;
    }
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0) {
        return;
    }
    presentRect_ = FitRect(w, h, surface_.Width(), surface_.Height());
    const SDL_Rect dst{presentRect_.Left, presentRect_.Top, presentRect_.Right - presentRect_.Left,
                       presentRect_.Bottom - presentRect_.Top};
    // Only the bars beside a letterboxed picture need the black: a picture
    // that covers the output paints every pixel of it.
    if (dst.x != 0 || dst.y != 0 || dst.w != w || dst.h != h) {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
    }
    UnlockTexture();
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
    SDL_RenderPresent(renderer_.get());
    if (drawsInTexture_ && !LockIntoTexture()) {
        // The texture cannot be locked again: draw in the back buffer's own
        // pixels from now on (the last picture is still in the texture).
        drawsInTexture_ = false;
        surface_.ReturnPixels();
    }
}

void TDXDraw::SetCursor(TCursor c) {
    cursor_ = c;
    ApplyCursor();
}

void TDXDraw::ApplyCursor() {
    // The game area fills the window, so the cursor over it is the window's.
    if (owner_ != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(cursor_ == crNone ? SDL_DISABLE : SDL_ENABLE);
    }
}

} // namespace dx
