// SPDX-License-Identifier: GPL-3.0-or-later
// The back buffer: a 16-bit RGB565 pixel buffer the game draws on and tests
// read, and its text canvas.
#include "dxsurface.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace dx {

namespace {

// Rows start on this boundary, as the widest stores the stamps use like.
constexpr std::size_t PixelAlignment = 64;

} // namespace

// Must pass the same alignment the constructor gave to operator new, since aligned memory may only
// be freed by the matching aligned delete.
void TDirectDrawSurface::AlignedFree::operator()(std::uint16_t* p) const noexcept {
    ::operator delete(p, std::align_val_t(PixelAlignment));
}

TDirectDrawSurface::TDirectDrawSurface(int width, int height) : width_(width), height_(height) {
    // Rows padded to 4 bytes, as the back buffer always had.
    constexpr long long Limit = 1 << 15;
    // Checked before any arithmetic. At the largest size, 32768 x 32768, the pitch of 65536 still
    // fits an int, but the buffer's 2^31 bytes do not, which is why the product below is taken in
    // size_t.
    if (width < 0 || height < 0 || width > Limit || height > Limit) {
        throw EDXError("Cannot make the back buffer: " + std::to_string(width) + "x" +
                       std::to_string(height) + " is not a size it can have");
    }
    // Two bytes a pixel, rounded up: width 5 needs 10 bytes and gets (10 + 3) / 4 * 4 = 12, width
    // 4 keeps its 8.
    ownPitch_ = (width * 2 + 3) / 4 * 4;
    // A surface with no width or no height still gets 4 bytes, so there is a real buffer behind
    // it.
    const std::size_t bytes = std::max<std::size_t>(
        static_cast<std::size_t>(ownPitch_) * static_cast<std::size_t>(height), 4);
    own_.reset(
        static_cast<std::uint16_t*>(::operator new(bytes, std::align_val_t(PixelAlignment))));
    std::memset(own_.get(), 0, bytes);
    pixels_ = own_.get();
    pitch_ = ownPitch_;
}

TDirectDrawSurface::~TDirectDrawSurface() {
    // The canvas draws on the surface: it goes first.
    canvas_.reset();
}

// A point off the surface reads as 0, which a caller cannot tell from a black pixel.
std::uint16_t TDirectDrawSurface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    // The pitch counts bytes, so the row is found through a byte pointer and only then indexed in
    // pixels.
    const auto* row =
        reinterpret_cast<const std::uint8_t*>(pixels_) + static_cast<std::ptrdiff_t>(y) * pitch_;
    return reinterpret_cast<const std::uint16_t*>(row)[x];
}

void TDirectDrawSurface::Fill(std::uint32_t devColor) {
    // Plain stores, so the frame's blits right after start from the cache.
    const auto color = static_cast<std::uint16_t>(devColor & 0xFFFF);
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels_);
    const auto rowBytes = static_cast<std::size_t>(width_) * 2;
    // One memset covers the surface when both bytes of the colour are equal (0x0000, 0xFFFF) and
    // rows touch. At width 5 the own pitch is 12 against 10 bytes of pixels, so the loop below
    // fills row by row and leaves the padding unwritten.
    if ((color & 0xFF) == (color >> 8) && static_cast<std::size_t>(pitch_) == rowBytes) {
        std::memset(bytes, color & 0xFF, rowBytes * static_cast<std::size_t>(height_));
        return;
    }
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * pitch_;
        if ((color & 0xFF) == (color >> 8)) {
            std::memset(row, color & 0xFF, rowBytes);
        } else {
            std::fill_n(reinterpret_cast<std::uint16_t*>(row), width_, color);
        }
    }
}

void TDirectDrawSurface::CopyRows(std::uint16_t* to, int toPitch, const std::uint16_t* from,
                                  int fromPitch, int width, int height) {
    // The two pitches may differ, so only the pixels of each row are copied, never its padding.
    // The buffers must not overlap, as memcpy requires.
    for (int y = 0; y < height; ++y) {
        std::memcpy(reinterpret_cast<std::uint8_t*>(to) + static_cast<std::ptrdiff_t>(y) * toPitch,
                    reinterpret_cast<const std::uint8_t*>(from) +
                        static_cast<std::ptrdiff_t>(y) * fromPitch,
                    static_cast<std::size_t>(width) * 2);
    }
}

void TDirectDrawSurface::LendPixels(std::uint16_t* pixels, int pitch) {
    // Only the pitch can be checked here: the caller must see to it that the memory holds all
    // height_ rows.
    if (pixels == nullptr || pitch < width_ * 2) {
        throw EDXError("Lent pixels do not hold the back buffer");
    }
    // Lending the buffer already in use would copy it onto itself, so it ends here.
    if (pixels == pixels_ && pitch == pitch_) {
        return;
    }
    // The picture so far moves along before the pointers switch. If another buffer is on loan, it
    // is read here and must still be alive.
    CopyRows(pixels, pitch, pixels_, pitch_, width_, height_);
    pixels_ = pixels;
    pitch_ = pitch;
}

void TDirectDrawSurface::ReturnPixels() {
    if (!PixelsLent()) {
        return;
    }
    // Brings the drawn picture home, so the lender must keep its memory readable until this call
    // is over.
    CopyRows(own_.get(), ownPitch_, pixels_, pitch_, width_, height_);
    pixels_ = own_.get();
    pitch_ = ownPitch_;
}

TCanvas& TDirectDrawSurface::Canvas() {
    if (!canvas_) {
        canvas_.reset(new TCanvas(*this));
    }
    // Set on every call, not just the first: the canvas object outlives ReleaseCanvas and is
    // handed out again.
    canvas_->held_ = true;
    return *canvas_;
}

void TDirectDrawSurface::ReleaseCanvas() {
    if (canvas_) {
        canvas_->Release();
    }
}

void TDirectDrawSurface::SetTextPainter(std::unique_ptr<TTextPainter> painter) {
    painter_ = std::move(painter);
}

TTextPainter& TCanvas::Painter() {
    TTextPainter* painter = target_.TextPainter();
    if (painter == nullptr) {
        throw EDXError("This surface has no text painter: it draws no text");
    }
    return *painter;
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    held_ = true;
    // Empty text ends before Painter(), so it does not throw on a surface without a painter.
    if (text.empty()) {
        return;
    }
    Painter().TextOut(target_, x, y, text, Brush, Font);
}

void TCanvas::TextExtent(std::string_view text, int& width, int& height) {
    // Zeroed first, so both sizes are defined for empty text and when Painter() throws.
    width = 0;
    height = 0;
    if (text.empty()) {
        return;
    }
    Painter().TextExtent(text, Font, width, height);
}

} // namespace dx
