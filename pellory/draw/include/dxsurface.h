// SPDX-License-Identifier: GPL-3.0-or-later
// TDirectDrawSurface, TDXImageList, TCanvas and the colour tables are kept from the
// original design.
//
// The drawing layer's surface and pictures, in plain C++: a 16-bit RGB565
// pixel buffer the game draws on and tests read, its text canvas (the
// letters come from a TTextPainter the platform gives the surface), and the
// image lists whose patterns are drawn on it. No window and no SDL here:
// the platform (dxdraws.h) presents the surface.
//
// Implemented one job a file in src/: the pixel buffer and its canvas
// (dxsurface.cpp), reading BMP files (dxbmp.cpp), loading pictures and their
// layouts (dxpicture.cpp, with the layout in the private picture_layout.h),
// drawing one pattern (dxpicturedraw.cpp) and the stamps and point loop of
// small keyed pictures (dxstamps.cpp).
#pragma once

#include "dxtypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dx {

class TDXDraw;
class TDirectDrawSurface;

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

/// What turns text into pixels on a surface: the platform's font library.
/// A surface without one draws no text (TextOut raises EDXError).
class TTextPainter {
public:
    virtual ~TTextPainter() = default;
    /// Writes text with its top-left corner at (x, y); a solid brush fills
    /// the text's box first.
    virtual void TextOut(TDirectDrawSurface& target, int x, int y, std::string_view text,
                         const TBrush& brush, const TFont& font) = 0;
    /// Size in pixels that TextOut would cover.
    virtual void TextExtent(std::string_view text, const TFont& font, int& width, int& height) = 0;
};

/// Text output on a surface, through the surface's text painter.
class TCanvas {
public:
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;
    TFont Font;

    /// Writes text with its top-left corner at (x, y) in surface pixels. A
    /// solid brush fills the text's box first; a clear brush leaves it as it
    /// is. Raises EDXError when no font can be found (once; later calls draw
    /// nothing) or the surface has no text painter.
    void TextOut(int x, int y, std::string_view text);
    /// Size in pixels that TextOut would cover with the current font.
    void TextExtent(std::string_view text, int& width, int& height);
    /// Hands the canvas back. Presenting releases a canvas that is still held.
    void Release() { held_ = false; }
    bool Held() const { return held_; }

private:
    friend class TDirectDrawSurface;
    explicit TCanvas(TDirectDrawSurface& target) : target_(target) {}
    TTextPainter& Painter();

    TDirectDrawSurface& target_;
    bool held_ = false;
};

// ---------------------------------------------------------------------------
// Surface

/// A 16-bit RGB565 drawing surface. Its pixels are its own, or for a while
/// memory the platform lends it (the texture it presents from, while that
/// is locked): Pixels() and Pitch() are valid until the next present.
class TDirectDrawSurface {
public:
    /// Raises EDXError for a negative or too large size.
    TDirectDrawSurface(int width, int height);
    ~TDirectDrawSurface();
    TDirectDrawSurface(const TDirectDrawSurface&) = delete;
    TDirectDrawSurface& operator=(const TDirectDrawSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    TRect ClientRect() const { return {0, 0, width_, height_}; }
    /// The pixels: Height() rows of Pitch() bytes.
    std::uint16_t* Pixels() const { return pixels_; }
    int Pitch() const { return pitch_; }
    /// Pixel at (x, y), or 0 outside the surface.
    std::uint16_t Pixel(int x, int y) const;
    /// Fills the whole surface with a 16-bit device colour (RGB565 value).
    void Fill(std::uint32_t devColor);
    /// The device colour (RGB565 value) of a colour.
    static std::uint32_t ColorMatch(TColor c) { return ColorTo565(c); }
    /// The text canvas; the caller releases it before the surface is presented.
    TCanvas& Canvas();
    /// Releases the canvas if it is held (presenting does this).
    void ReleaseCanvas();
    /// What draws the canvas's text; the platform sets it.
    void SetTextPainter(std::unique_ptr<TTextPainter> painter);
    TTextPainter* TextPainter() const { return painter_.get(); }

    /// Moves the pixels into memory lent by the platform (Height() rows of
    /// pitch bytes, pitch at least Width() * 2), which then holds the
    /// picture until ReturnPixels() or the next LendPixels(). Lending the
    /// memory the surface already uses again copies nothing.
    void LendPixels(std::uint16_t* pixels, int pitch);
    /// Copies the pixels back into the surface's own buffer and draws there again.
    void ReturnPixels();
    bool PixelsLent() const { return pixels_ != own_.get(); }

private:
    struct AlignedFree {
        void operator()(std::uint16_t* p) const noexcept;
    };
    static void CopyRows(std::uint16_t* to, int toPitch, const std::uint16_t* from, int fromPitch,
                         int width, int height);

    int width_;
    int height_;
    int ownPitch_;
    std::unique_ptr<std::uint16_t, AlignedFree> own_;
    std::uint16_t* pixels_;
    int pitch_;
    std::unique_ptr<TTextPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
};

/// The largest BMP file LoadFromFile reads.
constexpr std::size_t MaxPictureFileSize = 64u << 20;

/// A picture decoded from a BMP file: width x height RGB565 pixels, rows
/// top to bottom, each channel truncated to its bits (as ColorTo565).
struct TDecodedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint16_t> Pixels;
};
/// Decodes a BMP file image; raises EDXError with the reason when it is not
/// one this layer reads (see TPictureCollectionItem::LoadFromMemory).
TDecodedPicture DecodeBmp(std::span<const std::uint8_t> bmp);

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

    /// Loads a BMP file image from memory (uncompressed, 24 or 32 bits a
    /// pixel, or 1, 4 or 8 with a colour table) and converts it once to
    /// RGB565. Raises EDXError on data that is not such a BMP.
    void LoadFromMemory(std::span<const std::uint8_t> bmp);
    /// Reads a BMP file (a regular file of at most MaxPictureFileSize bytes).
    void LoadFromFile(const std::string& path);
    bool HasPicture() const { return hasPicture_; }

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

    std::vector<std::uint16_t> picture_; // RGB565, rows of pictureWidth_
    bool hasPicture_ = false;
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

/// A list of pictures tied to a drawing surface (the platform's TDXDraw;
/// the list only keeps the pointer).
class TDXImageList {
public:
    explicit TDXImageList(TDXDraw* dxdraw = nullptr) : DXDraw(dxdraw) {}
    TDXDraw* DXDraw;
    TPictureCollection Items;
};

} // namespace dx
