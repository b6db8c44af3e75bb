#include "dxdraws.h"

#include "dxclass.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace dx {

// ---------------------------------------------------------------------------
// Surface

TDirectDrawSurface::TDirectDrawSurface(int width, int height)
    : width_(width), height_(height),
      surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565)) {
    if (surface_ == nullptr) {
        throw EDXError(SDL_GetError());
    }
}

TDirectDrawSurface::~TDirectDrawSurface() {
    canvas_.reset();
    SDL_FreeSurface(surface_);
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
    SDL_FillRect(surface_, nullptr, devColor & 0xFFFF);
}

TCanvas& TDirectDrawSurface::Canvas() {
    if (!canvas_) {
        canvas_.reset(new TCanvas(surface_));
    }
    canvas_->held_ = true;
    return *canvas_;
}

// ---------------------------------------------------------------------------
// Drawing surface component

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
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (renderer_ == nullptr) {
        throw EDXError(SDL_GetError());
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                 surface_.Width(), surface_.Height());
    if (texture_ == nullptr) {
        const std::string error = SDL_GetError();
        ReleaseRenderer();
        throw EDXError(error);
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
}

void TDXDraw::ReleaseRenderer() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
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
    if (surface_.canvas_) {
        surface_.canvas_->Release();
    }
    if (renderer_ == nullptr || lost_) {
        return;
    }
    SDL_UpdateTexture(texture_, nullptr, surface_.Pixels(), surface_.Pitch());
    Repaint();
}

void TDXDraw::Repaint() {
    if (renderer_ == nullptr || !initialized_) {
        return;
    }
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
        return;
    }
    presentRect_ = FitRect(w, h, surface_.Width(), surface_.Height());
    const SDL_Rect dst{presentRect_.Left, presentRect_.Top, presentRect_.Right - presentRect_.Left,
                       presentRect_.Bottom - presentRect_.Top};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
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

// ---------------------------------------------------------------------------
// Image lists

TPictureCollectionItem::TPictureCollectionItem() = default;

TPictureCollectionItem::~TPictureCollectionItem() {
    SDL_FreeSurface(picture_);
}

void TPictureCollectionItem::LoadFromMemory(std::span<const std::uint8_t> bmp) {
    if (bmp.size() > static_cast<std::size_t>(INT_MAX)) {
        throw EDXError("Picture too large");
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size()));
    if (rw == nullptr) {
        throw EDXError(SDL_GetError());
    }
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (loaded == nullptr) {
        throw EDXError(std::string("Cannot load picture: ") + SDL_GetError());
    }
    // Converted once here, so drawing is a plain 16-bit copy.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
    SDL_FreeSurface(loaded);
    if (converted == nullptr) {
        throw EDXError(std::string("Cannot convert picture: ") + SDL_GetError());
    }
    SDL_FreeSurface(picture_);
    picture_ = converted;
}

void TPictureCollectionItem::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw EDXError("Cannot open file \"" + path + "\"");
    }
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    LoadFromMemory(data);
}

int TPictureCollectionItem::PictureWidth() const {
    return picture_ ? picture_->w : 0;
}

int TPictureCollectionItem::PictureHeight() const {
    return picture_ ? picture_->h : 0;
}

int TPictureCollectionItem::PatternCount() const {
    const int pw = Width();
    const int ph = Height();
    if (picture_ == nullptr || pw <= 0 || ph <= 0) {
        return 0;
    }
    return (PictureWidth() / pw) * (PictureHeight() / ph);
}

TRect TPictureCollectionItem::PatternRect(int n) const {
    if (n < 0 || n >= PatternCount()) {
        return {};
    }
    const int pw = Width();
    const int ph = Height();
    const int columns = PictureWidth() / pw;
    const int x = (n % columns) * pw;
    const int y = (n / columns) * ph;
    return {x, y, x + pw, y + ph};
}

std::uint16_t TPictureCollectionItem::PicturePixel(int x, int y) const {
    if (picture_ == nullptr || x < 0 || y < 0 || x >= picture_->w || y >= picture_->h) {
        return 0;
    }
    const auto* row = static_cast<const std::uint8_t*>(picture_->pixels) +
                      static_cast<std::ptrdiff_t>(y) * picture_->pitch;
    return reinterpret_cast<const std::uint16_t*>(row)[x];
}

void TPictureCollectionItem::Draw(TDirectDrawSurface& dest, int x, int y, int n) const {
    const TRect src = PatternRect(n);
    if (src.Right == src.Left) {
        return;
    }
    // Clip in 64 bits: positions near the int limits must not overflow.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right =
        std::min<long long>(static_cast<long long>(x) + (src.Right - src.Left), dest.Width());
    const long long bottom =
        std::min<long long>(static_cast<long long>(y) + (src.Bottom - src.Top), dest.Height());
    if (left >= right || top >= bottom) {
        return;
    }
    const int w = static_cast<int>(right - left);
    const int h = static_cast<int>(bottom - top);
    const int sx = src.Left + static_cast<int>(left - x);
    const int sy = src.Top + static_cast<int>(top - y);

    const auto* srcBase = static_cast<const std::uint8_t*>(picture_->pixels);
    auto* dstBase = reinterpret_cast<std::uint8_t*>(dest.Pixels());
    const int srcPitch = picture_->pitch;
    const int dstPitch = dest.Pitch();
    const std::uint8_t* srcRow = srcBase + static_cast<std::ptrdiff_t>(sy) * srcPitch + sx * 2;
    std::uint8_t* dstRow = dstBase + top * dstPitch + left * 2;

    if (!Transparent) {
        for (int row = 0; row < h; ++row) {
            std::memcpy(dstRow, srcRow, static_cast<std::size_t>(w) * 2);
            srcRow += srcPitch;
            dstRow += dstPitch;
        }
        return;
    }
    // The key is compared after conversion to 16 bits, as the display sees it.
    const std::uint16_t key = ColorTo565(TransparentColor);
    for (int row = 0; row < h; ++row) {
        const auto* s = reinterpret_cast<const std::uint16_t*>(srcRow);
        auto* d = reinterpret_cast<std::uint16_t*>(dstRow);
        // Written without a branch so the compiler can vectorise it.
        for (int i = 0; i < w; ++i) {
            const std::uint16_t p = s[i];
            d[i] = p == key ? d[i] : p;
        }
        srcRow += srcPitch;
        dstRow += dstPitch;
    }
}

TPictureCollectionItem& TPictureCollection::Add() {
    items_.push_back(std::make_unique<TPictureCollectionItem>());
    return *items_.back();
}

TPictureCollectionItem& TPictureCollection::operator[](int i) {
    if (i < 0 || i >= Count()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")");
    }
    return *items_[static_cast<std::size_t>(i)];
}

const TPictureCollectionItem& TPictureCollection::operator[](int i) const {
    return const_cast<TPictureCollection&>(*this)[i];
}

TPictureCollectionItem* TPictureCollection::Find(std::string_view name) {
    for (auto& item : items_) {
        if (item->Name == name) {
            return item.get();
        }
    }
    return nullptr;
}

} // namespace dx
