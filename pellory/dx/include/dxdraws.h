// SPDX-License-Identifier: GPL-3.0-or-later
// TDXDraw, the surface options (most of them stored data only) are kept from the original
// design.
//
// The platform's drawing surface component (TDXDraw): it owns the game's
// 640x480 RGB565 back buffer (a TDirectDrawSurface of the drawing layer,
// dxsurface.h, included here so that one include gives the whole drawing
// API) and shows it in the window through an SDL renderer, stretched with a
// fixed ratio into the window (or the full-screen desktop). The back buffer
// exists from construction, so drawing and reading pixels need no window:
// tests and benchmarks use it directly.
//
// Implemented in src/: the renderer and presenting (dxpresent.cpp) and the
// text painter on SDL_ttf (dxcanvas.cpp).
#pragma once

#include "dxsdl.h"
#include "dxsurface.h"
#include "dxtypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace dx {

class TDXForm;

// ---------------------------------------------------------------------------
// Text

/// Paths of the regular and bold TrueType files the canvas uses, found among
/// the usual system font folders; empty when none is found.
struct TFontFiles {
    std::string Regular;
    std::string Bold;
};
const TFontFiles& FindFontFiles();

/// The text painter on SDL_ttf (DejaVu Sans and its bold face, found once
/// per process): what a TDXDraw gives its back buffer. A surface made on its
/// own draws text once it is given one.
std::unique_ptr<TTextPainter> MakeTextPainter();

// ---------------------------------------------------------------------------
// Drawing surface component

enum TDXDrawOption {
    doFullScreen,
    doNoWindowChange,
    doAllowReboot,
    doWaitVBlank,
    doAllowPalette256,
    doSystemMemory,
    doStretch,
    doCenter,
    doFlip,
    do3D,
    doDirectX7Mode,
    doRetainedMode,
    doHardware,
    doSelectDriver,
    doZBuffer,
};
/// Only doFullScreen changes behaviour: the picture is always stretched with
/// its ratio kept and centred, and frames are always paced to at most 60 per
/// second by the frame timer. The other options are kept as the form stores them.
using TDXDrawOptions = TSet<TDXDrawOption, 15>;

enum TCursor { crDefault, crNone };

/// The picture's place in an output of outW x outH: as large as fits with the
/// ratio of srcW x srcH kept, centred (letterboxed or pillarboxed).
TRect FitRect(int outW, int outH, int srcW, int srcH);

/// The drawing surface. Construct with the form that shows it, or with nullptr
/// for an off-screen surface that needs no video (tests, benchmarks).
///
/// Initialize() makes the surface: fires OnInitializing, switches the window
/// to full screen (desktop mode) or back to its placement, makes the renderer
/// and texture, then fires OnInitialize. Finalize() fires OnFinalize and
/// releases them. Errors raise EDXError and leave the surface released.
class TDXDraw {
public:
    static constexpr int DisplayWidth = 640;
    static constexpr int DisplayHeight = 480;
    static constexpr int DisplayBitCount = 16;

    explicit TDXDraw(TDXForm* owner = nullptr);
    ~TDXDraw();
    TDXDraw(const TDXDraw&) = delete;
    TDXDraw& operator=(const TDXDraw&) = delete;

    TDXDrawOptions Options{doNoWindowChange, doAllowReboot, doWaitVBlank,   doStretch,
                           doCenter,         doFlip,        doDirectX7Mode, doHardware};
    /// Make the surface when the owning form is first shown.
    bool AutoInitialize = true;

    std::function<void()> OnInitializing;
    std::function<void()> OnInitialize;
    std::function<void()> OnFinalize;

    TColorTable ColorTable{};
    TColorTable DefColorTable{};
    /// Applies the colour tables to a palette display; at 16 bits nothing to do.
    void UpdatePalette() {}

    void Initialize();
    /// Fires OnFinalize and releases the surface, if it is made.
    void Finalize();
    bool Initialized() const { return initialized_; }
    /// True when a frame can be drawn now; remakes a lost renderer first.
    bool CanDraw();
    /// Shows the back buffer (releasing a held canvas first). Pacing is the
    /// frame timer's job, so this never waits for a vertical blank. With
    /// SDL's software renderer the back buffer's pixels live in the
    /// texture it is shown from: they stay readable after Flip, but a
    /// pointer to them holds only until the next Flip or Finalize.
    void Flip();
    /// Shows the last presented frame again (after the window was exposed or resized).
    void Repaint();
    /// Marks the renderer lost (the video device was reset); CanDraw remakes it.
    void SurfaceLost() { lost_ = true; }

    TDirectDrawSurface& Surface() { return surface_; }
    const TDirectDrawSurface& Surface() const { return surface_; }
    int SurfaceWidth() const { return surface_.Width(); }
    int SurfaceHeight() const { return surface_.Height(); }

    /// Mouse cursor over the game area: the arrow, or none.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor c);

    TDXForm* Owner() const { return owner_; }
    /// Where the picture was last put in the output, in output pixels.
    TRect PresentRect() const { return presentRect_; }

private:
    void MakeRenderer();
    /// The renderer for the window: a software GL is passed over for SDL's
    /// software renderer.
    TSdlPtr<SDL_Renderer> MakePresenter(SDL_Window* window);
    /// A software renderer on the window's own 32-bit surface, which the
    /// present then widens each frame into; null where SDL would widen
    /// otherwise or the window has no such surface.
    TSdlPtr<SDL_Renderer> MakeWindowSurfacePresenter(SDL_Window* window);
    /// Shows the back buffer in the window's surface: the rows that changed
    /// since the last present, or the whole picture.
    void PresentOnWindowSurface(bool whole);
    void ReleaseRenderer();
    /// Locks the texture and lends its pixels to the back buffer; false
    /// when SDL refuses the lock.
    bool LockIntoTexture();
    void UnlockTexture();
    void ApplyCursor();

    TDXForm* owner_;
    TDirectDrawSurface surface_;
    TSdlPtr<SDL_Renderer> renderer_;
    TSdlPtr<SDL_Texture> texture_;
    /// The back buffer's pixels are the streaming texture's (locked between
    /// presents), so a frame is drawn where it is shown from.
    bool drawsInTexture_ = false;
    bool locked_ = false;
    /// The picture goes into the window's surface (MakeWindowSurfacePresenter):
    /// the one the renderer was made on, its size, the byte above red.
    bool onWindowSurface_ = false;
    SDL_Surface* windowSurface_ = nullptr;
    int windowSurfaceW_ = 0;
    int windowSurfaceH_ = 0;
    std::uint32_t widenTop_ = 0;
    /// The picture the window's surface holds, as RGB565 rows; empty when
    /// the surface holds none of it yet.
    std::vector<std::uint16_t> shown_;
    bool initialized_ = false;
    bool lost_ = false;
    TCursor cursor_ = crDefault;
    TRect presentRect_{};
};

} // namespace dx
