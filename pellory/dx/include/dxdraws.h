// SPDX-License-Identifier: GPL-3.0-or-later
// TDXDraw, TDXImageList, the surface options (most of them stored data only) and the colour tables
// are kept from the original design.
//
// The drawing surface (TDXDraw) with its 640x480 RGB565 back buffer and text
// canvas, and the image lists (TDXImageList) whose patterns are drawn on it.
//
// Everything draws into the back buffer, an SDL_Surface owned here; only
// TDXDraw::Flip shows it, stretched with a fixed ratio into the window (or the
// full-screen desktop). The back buffer exists from construction, so drawing
// and reading pixels need no window: tests and benchmarks use it directly.
//
// Implemented one job a file in src/: the back buffer (dxsurface.cpp), the
// renderer and presenting (dxpresent.cpp), the text canvas (dxcanvas.cpp),
// loading pictures and their layouts (dxpicture.cpp, with the layout in the
// private picture_layout.h), drawing one pattern (dxpicturedraw.cpp) and the
// stamps and point loop of small keyed pictures (dxstamps.cpp).
#pragma once

#include "dxsdl.h"
#include "dxtypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace dx {

class TDXForm;

/// 256-entry colour table. At 16 bits per pixel it is kept as data only.
using TColorTable = std::array<TRGBQuad, 256>;

// ---------------------------------------------------------------------------
// Text canvas

enum TBrushStyle { bsSolid, bsClear };
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle, 4>;

struct TBrush {
    TBrushStyle Style = bsSolid;
    TColor Color = clWhite;
};

struct TFont {
    TColor Color = clBlack;
    /// Size in points at 96 dots per inch (12 pt is 16 px of em, about 19 px of line).
    int Size = 8;
    TFontStyles Style;
};

/// Text output on the back buffer. Font files are looked up once per process
/// (DejaVu Sans and its bold face in the usual system font folders).
class TCanvas {
public:
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas();

    TBrush Brush;
    TFont Font;

    /// Writes text with its top-left corner at (x, y) in back-buffer pixels. A
    /// solid brush fills the text's box first; a clear brush leaves it as it
    /// is. Raises EDXError if no font can be found (once; later calls draw nothing).
    void TextOut(int x, int y, std::string_view text);
    /// Size in pixels that TextOut would cover with the current font.
    void TextExtent(std::string_view text, int& width, int& height);
    /// Hands the canvas back. Flip releases a canvas that is still held.
    void Release() { held_ = false; }
    bool Held() const { return held_; }

private:
    friend class TDirectDrawSurface;
    explicit TCanvas(SDL_Surface* target) : target_(target) {}
    _TTF_Font* FontFor(int size, bool bold);
    SDL_Surface* RenderCached(std::string_view text);

    SDL_Surface* target_;
    bool held_ = false;
    bool ttfInit_ = false;
    bool fontMissingReported_ = false;
    struct FontEntry {
        int size;
        bool bold;
        TSdlPtr<_TTF_Font> font;
    };
    std::vector<FontEntry> fonts_;
    struct TextEntry {
        std::string text;
        int size;
        TFontStyles style;
        TColor color;
        TSdlPtr<SDL_Surface> surface;
        std::uint64_t lastUse;
    };
    std::vector<TextEntry> texts_;
    std::uint64_t useCounter_ = 0;
};

/// Paths of the regular and bold TrueType files the canvas uses, found among
/// the usual system font folders; empty when none is found.
struct TFontFiles {
    std::string Regular;
    std::string Bold;
};
const TFontFiles& FindFontFiles();

// ---------------------------------------------------------------------------
// Surface

/// A 16-bit RGB565 drawing surface owned by this object.
class TDirectDrawSurface {
public:
    TDirectDrawSurface(int width, int height);
    ~TDirectDrawSurface();
    TDirectDrawSurface(const TDirectDrawSurface&) = delete;
    TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect ClientRect() const { return {0, 0, width_, height_}; }
    /// The pixels: Height() rows of Pitch() bytes.
    std::uint16_t* Pixels() const;
    int Pitch() const;
    /// Pixel at (x, y), or 0 outside the surface.
    std::uint16_t Pixel(int x, int y) const;
    /// Fills the whole surface with a 16-bit device colour (RGB565 value).
    void Fill(std::uint32_t devColor);
    /// The device colour (RGB565 value) of a colour.
    static std::uint32_t ColorMatch(TColor c) { return ColorTo565(c); }
    /// The text canvas; the caller releases it before the surface is presented.
    TCanvas& Canvas();
    SDL_Surface* Handle() const { return surface_.get(); }

private:
    friend class TDXDraw;
    int width_;
    int height_;
    TSdlPtr<SDL_Surface> surface_;
    std::unique_ptr<TCanvas> canvas_;
};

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
    /// frame timer's job, so this never waits for a vertical blank.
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
    void ReleaseRenderer();
    void ApplyCursor();

    TDXForm* owner_;
    TDirectDrawSurface surface_;
    TSdlPtr<SDL_Renderer> renderer_;
    TSdlPtr<SDL_Texture> texture_;
    bool initialized_ = false;
    bool lost_ = false;
    TCursor cursor_ = crDefault;
    TRect presentRect_{};
};

// ---------------------------------------------------------------------------
// Image lists

/// One picture of an image list, cut into patterns of PatternWidth x
/// PatternHeight numbered from 0, left to right, then top to bottom.
class TPictureCollectionItem {
public:
    TPictureCollectionItem();
    ~TPictureCollectionItem();
    TPictureCollectionItem(const TPictureCollectionItem&) = delete;
    TPictureCollectionItem& operator=(const TPictureCollectionItem&) = delete;

    std::string Name;
    /// Pattern size in pixels; 0 means the picture's whole width or height.
    int PatternWidth = 0;
    int PatternHeight = 0;
    /// When set, pixels whose 16-bit value equals TransparentColor's are not drawn.
    bool Transparent = true;
    TColor TransparentColor = clBlack;
    bool SystemMemory = false;

    /// Loads a BMP file image from memory and converts it once to RGB565.
    /// Raises EDXError on data that is not a readable BMP.
    void LoadFromMemory(std::span<const std::uint8_t> bmp);
    void LoadFromFile(const std::string& path);
    bool HasPicture() const { return picture_ != nullptr; }

    int PictureWidth() const { return pictureWidth_; }
    int PictureHeight() const { return pictureHeight_; }
    /// The pattern size: PatternWidth if above 0, else the picture's width.
    int Width() const { return PatternWidth > 0 ? PatternWidth : PictureWidth(); }
    /// The pattern size: PatternHeight if above 0, else the picture's height.
    int Height() const { return PatternHeight > 0 ? PatternHeight : PictureHeight(); }
    /// Whole patterns in the picture (0 without a picture).
    int PatternCount() const;
    /// The picture's rectangle of pattern n; an empty rectangle if n is out of range.
    TRect PatternRect(int n) const;
    /// RGB565 pixel of the converted picture at (x, y), 0 outside it.
    std::uint16_t PicturePixel(int x, int y) const;

    /// Draws pattern n with its top-left corner at (x, y), clipped to dest. An
    /// index below 0 or at or beyond PatternCount() draws nothing.
    void Draw(TDirectDrawSurface& dest, int x, int y, int n) const;

    /// Pattern n of a keyed picture at most 8 pixels wide, as rows of 8
    /// pixels with their opaque ones marked: the form in which
    /// DrawCentredOnPoints draws many copies of a small picture. Rows
    /// is 0 when the pattern has no such form (too wide, not keyed, no
    /// picture, n out of range). Valid until the picture, its pattern size
    /// or its key change.
    /// Rows wholly transparent above the first opaque one and below the
    /// last are left out: top is the first row the stamp holds.
    struct TStamp {
        const std::uint16_t* pixels = nullptr; // rows x 8, padded
        const std::uint16_t* masks = nullptr;  // same layout: 0xFFFF where opaque
        const std::uint8_t* bits = nullptr;    // one a row: bit k where pixel k is opaque
        int top = 0;
        int rows = 0;
    };
    TStamp Stamp(int n) const;

private:
    // Pattern geometry and, for a transparent item, the opaque runs of every
    // pattern row, derived from the picture, the pattern size and the key.
    // Rebuilt on the first draw after any of these changed. Defined in the
    // layer's private picture_layout.h.
    struct Run;
    struct Span;
    struct Layout;
    static constexpr int MaskedWidth = 8; // one block
    // Pattern n's stamp in a layout that has one (blocks > 0, n in range).
    static TStamp StampOf(const Layout& l, int n);
    void DrawMasked(const Layout& l, TDirectDrawSurface& dest, int x, int y, int n) const;
    void DrawSpans(const Layout& l, TDirectDrawSurface& dest, int x, int y, int n) const;
    const Layout& CurrentLayout() const;
    const Layout& RebuildLayout() const;

    TSdlPtr<SDL_Surface> picture_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    std::unique_ptr<Layout> layout_; // never null; rebuilt in place
    mutable bool layoutValid_ = false;
};

/// A picture at a point of a surface (a TImageBatch's dot), in whole
/// pixels: a position is PixelOf what a sprite would hold.
struct TBatchImage {
    int X = 0;
    int Y = 0;
    TPictureCollectionItem* Image = nullptr;
};

/// Draws pattern 0 of each picture centred on its point (the offset is
/// minus half the pattern size, truncated toward zero), only
/// where the point lies strictly inside dest, from the last to the first.
/// Pictures without one are skipped.
void DrawCentredOnPoints(TDirectDrawSurface& dest, std::span<const TBatchImage> images);

/// Small keyed pictures are stored under a mask where the processor can
/// (x86-64 with AVX-512BW and VL), else merged with what lies under them;
/// the pixels are the same. This picks the merge even where masks could
/// be used (for testing both) and returns whether masks are now used.
bool UseMaskedStores(bool on);

/// The items of an image list, addressed by index.
class TPictureCollection {
public:
    /// Appends an empty item and returns it.
    TPictureCollectionItem& Add();
    int Count() const { return static_cast<int>(items_.size()); }
    /// Item by index; raises std::out_of_range outside 0..Count()-1.
    TPictureCollectionItem& operator[](int i);
    const TPictureCollectionItem& operator[](int i) const;
    /// First item with that name, or nullptr.
    TPictureCollectionItem* Find(std::string_view name);
    void Clear() { items_.clear(); }

    TColorTable ColorTable{};

private:
    std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
};

/// A list of pictures tied to a drawing surface.
class TDXImageList {
public:
    explicit TDXImageList(TDXDraw* dxdraw = nullptr) : DXDraw(dxdraw) {}
    TDXDraw* DXDraw;
    TPictureCollection Items;
};

} // namespace dx
