// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface component: choosing a renderer for the window and
// presenting the back buffer in it.
#include "dxdraws.h"

#include "dxclass.h"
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

} // namespace

RendererPtr TDXDraw::MakePresenter(SDL_Window* window) {
    // A renderer named by the user (SDL_RENDER_DRIVER) is taken as it is.
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named != nullptr && *named != '\0') {
        return Checked(SDL_CreateRenderer(window, -1, 0));
    }
    // SDL's software renderer draws into the window's surface, which must
    // then be the system's own, not one SDL backs with a GL texture again.
    auto software = [window] {
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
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
    drawsInTexture_ = software;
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
    if (!drawsInTexture_) {
        SDL_UpdateTexture(texture_.get(), nullptr, surface_.Pixels(), surface_.Pitch());
    }
    Repaint();
}

void TDXDraw::Repaint() {
    if (renderer_ == nullptr || !initialized_) {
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
