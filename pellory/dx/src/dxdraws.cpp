// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxdraws.h"

#include "dxclass.h"
#include "sdl_ptrs.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PQ_MASKED_STORES 1
#endif

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace dx {

// ---------------------------------------------------------------------------
// Surface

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

// ---------------------------------------------------------------------------
// Drawing surface component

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
    TexturePtr texture = Checked(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB565,
                                                   SDL_TEXTUREACCESS_STREAMING, surface_.Width(),
                                                   surface_.Height()));
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    renderer_ = std::move(renderer);
    texture_ = std::move(texture);
}

void TDXDraw::ReleaseRenderer() {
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
    if (surface_.canvas_) {
        surface_.canvas_->Release();
    }
    if (renderer_ == nullptr || lost_) {
        return;
    }
    SDL_UpdateTexture(texture_.get(), nullptr, surface_.Pixels(), surface_.Pitch());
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
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &dst);
    SDL_RenderPresent(renderer_.get());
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

TPictureCollectionItem::~TPictureCollectionItem() = default;

void TPictureCollectionItem::LoadFromMemory(std::span<const std::uint8_t> bmp) {
    if (bmp.size() > static_cast<std::size_t>(INT_MAX)) {
        throw EDXError("Picture too large");
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size()));
    if (rw == nullptr) {
        throw EDXError(SDL_GetError());
    }
    const SurfacePtr loaded = Checked(SDL_LoadBMP_RW(rw, 1), "Cannot load picture");
    // Converted once here, so drawing is a plain 16-bit copy.
    SurfacePtr converted =
        Checked(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB565, 0),
                "Cannot convert picture");
    pictureWidth_ = converted->w;
    pictureHeight_ = converted->h;
    picture_ = std::move(converted);
    layoutValid_ = false;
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

const TPictureCollectionItem::Layout& TPictureCollectionItem::RebuildLayout() const {
    const std::uint16_t key = ColorTo565(TransparentColor);
    Layout& l = layout_;
    l = Layout{};
    l.rawWidth = PatternWidth;
    l.rawHeight = PatternHeight;
    l.transparent = Transparent;
    l.key = key;
    layoutValid_ = true;
    l.pw = Width();
    l.ph = Height();
    if (picture_ == nullptr || l.pw <= 0 || l.ph <= 0) {
        return l;
    }
    l.columns = PictureWidth() / l.pw;
    l.count = l.columns * (PictureHeight() / l.ph);
    l.origins.reserve(static_cast<std::size_t>(l.count) * 2);
    for (int n = 0; n < l.count; ++n) {
        l.origins.push_back(static_cast<std::uint32_t>((n % l.columns) * l.pw));
        l.origins.push_back(static_cast<std::uint32_t>((n / l.columns) * l.ph));
    }
    if (!Transparent) {
        return l;
    }
    // Runs of pixels that are not the key, per pattern row: drawing then
    // only stores, never reads the destination or compares pixels.
    l.rowRuns.reserve(static_cast<std::size_t>(l.count) * l.ph + 1);
    l.spanStart.reserve(static_cast<std::size_t>(l.count) + 1);
    for (int n = 0; n < l.count; ++n) {
        const int sx = static_cast<int>(l.origins[2 * n]);
        const int sy = static_cast<int>(l.origins[2 * n + 1]);
        l.spanStart.push_back(static_cast<std::uint32_t>(l.spans.size()));
        for (int r = 0; r < l.ph; ++r) {
            l.rowRuns.push_back(static_cast<std::uint32_t>(l.runs.size()));
            int x = 0;
            while (x < l.pw) {
                while (x < l.pw && PicturePixel(sx + x, sy + r) == key) {
                    ++x;
                }
                const int start = x;
                while (x < l.pw && PicturePixel(sx + x, sy + r) != key) {
                    ++x;
                }
                if (x > start) {
                    l.runs.push_back(
                        {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(x - start)});
                    l.spans.push_back({static_cast<std::uint32_t>(r),
                                       static_cast<std::uint32_t>(start),
                                       static_cast<std::uint32_t>(x - start),
                                       static_cast<std::uint32_t>(l.opaque.size())});
                    for (int c = start; c < x; ++c) {
                        l.opaque.push_back(PicturePixel(sx + c, sy + r));
                    }
                }
            }
        }
    }
    l.rowRuns.push_back(static_cast<std::uint32_t>(l.runs.size()));
    l.spanStart.push_back(static_cast<std::uint32_t>(l.spans.size()));
    if (l.pw <= MaskedWidth) {
        l.blocks = (l.pw + 7) / 8;
        const std::size_t size = static_cast<std::size_t>(l.count) * l.ph * l.blocks * 8;
        l.maskedPixels.assign(size, 0);
        l.masks.assign(size, 0);
        l.maskBits.assign(static_cast<std::size_t>(l.count) * l.ph, 0);
        l.stampRows.assign(static_cast<std::size_t>(l.count) * 2, 0);
        for (int n = 0; n < l.count; ++n) {
            const int sx = static_cast<int>(l.origins[2 * n]);
            const int sy = static_cast<int>(l.origins[2 * n + 1]);
            for (int r = 0; r < l.ph; ++r) {
                const std::size_t at = (static_cast<std::size_t>(n) * l.ph + r) * l.blocks * 8;
                for (int c = 0; c < l.pw; ++c) {
                    const std::uint16_t p = PicturePixel(sx + c, sy + r);
                    if (p != key) {
                        l.maskedPixels[at + c] = p;
                        l.masks[at + c] = 0xFFFF;
                        l.maskBits[static_cast<std::size_t>(n) * l.ph + r] |=
                            static_cast<std::uint8_t>(1u << c);
                    }
                }
            }
        }
        // Blank rows above the first opaque one and below the last are left
        // out of the pattern's stamp.
        for (int n = 0; n < l.count; ++n) {
            const std::uint8_t* bits = l.maskBits.data() + static_cast<std::size_t>(n) * l.ph;
            int top = 0;
            int bottom = l.ph;
            while (top < bottom && bits[top] == 0) {
                ++top;
            }
            while (bottom > top && bits[bottom - 1] == 0) {
                --bottom;
            }
            l.stampRows[2 * static_cast<std::size_t>(n)] = top;
            l.stampRows[2 * static_cast<std::size_t>(n) + 1] = bottom - top;
        }
    }
    return l;
}

namespace {

using TStamp = TPictureCollectionItem::TStamp;

// A stamp's rows merged into the destination: each row's 8 pixels are read
// back and the opaque ones replaced.
struct BlendedRows {
    void operator()(const TStamp& stamp, std::uint8_t* dstRow, std::ptrdiff_t pitch) const {
        const std::uint16_t* src = stamp.pixels;
        const std::uint16_t* mask = stamp.masks;
        for (int r = 0; r < stamp.rows; ++r) {
            auto* d = reinterpret_cast<std::uint16_t*>(dstRow);
#if defined(__SSE2__)
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
            auto* block = reinterpret_cast<__m128i*>(d);
            const __m128i old = _mm_loadu_si128(block);
            _mm_storeu_si128(block, _mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, old)));
#else
            for (int k = 0; k < 8; ++k) {
                d[k] = static_cast<std::uint16_t>((src[k] & mask[k]) | (d[k] & ~mask[k]));
            }
#endif
            src += 8;
            mask += 8;
            dstRow += pitch;
        }
    }
};

#if defined(PQ_MASKED_STORES)
// A stamp's rows stored under a bit mask: the destination is never read, so
// a picture drawn over one just drawn (a swarm of dots) never waits for the
// earlier store to land before its own read can be served.
struct MaskedRows {
    __attribute__((target("avx512bw,avx512vl"))) void
    operator()(const TStamp& stamp, std::uint8_t* dstRow, std::ptrdiff_t pitch) const {
        const std::uint16_t* src = stamp.pixels;
        for (int r = 0; r < stamp.rows; ++r) {
            _mm_mask_storeu_epi16(dstRow, stamp.bits[r],
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
            src += 8;
            dstRow += pitch;
        }
    }
};

bool DetectMaskedStores() {
    // Asked while the program's statics are made, possibly before the
    // runtime's own probe of the processor has run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

const bool CanMaskStores = DetectMaskedStores();
bool HasMaskedStores = CanMaskStores;
#endif

// Kept out of line: the point loops below are flattened, and this rare case
// (a picture at the surface's edge, or one with no stamp) need not be copied
// into them.
[[gnu::noinline]] void DrawClippedAt(const TPictureCollectionItem& image, TDirectDrawSurface& dest,
                                     int x, int y) {
    image.Draw(dest, x, y, 0);
}

// The point loop, with the way a stamp's rows are stored. A swarm shows a
// few pictures many times over: each one's stamp is looked up once per
// draw, in a table addressed by the picture, so which picture a point
// shows costs no branch that could go either way.
template <class Rows>
inline void PointsLoop(TDirectDrawSurface& dest, std::span<const TBatchImage> images, Rows rows) {
    const int width = dest.Width();
    const int height = dest.Height();
    auto* pixels = reinterpret_cast<std::uint8_t*>(dest.Pixels());
    const std::ptrdiff_t pitch = dest.Pitch();
    // Per picture: where its stamp lands from the point, and the points
    // from which all of the picture lies on the surface.
    struct Known {
        const TPictureCollectionItem* image;
        TStamp stamp;
        int left;              // from the point to the picture's left column
        int top;               // from the point to the picture's top row
        std::ptrdiff_t offset; // from the point's pixel to the stamp's first row
        int minX, maxX, minY, maxY;
    };
    std::array<Known, 16> known;
    for (Known& k : known) {
        k.image = nullptr;
    }
    // The points are read last first, a short stretch the cache has seldom
    // seen since they were placed: asked for all at once, they arrive together.
    const auto* first = reinterpret_cast<const std::uint8_t*>(images.data());
    for (std::size_t at = images.size_bytes(); at > 0;) {
        at = at > 64 ? at - 64 : 0;
#if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(first + at);
#endif
    }
    for (std::size_t i = images.size(); i-- > 0;) {
        const TBatchImage& b = images[i];
        const int x = b.X;
        const int y = b.Y;
        if (b.Image == nullptr || !(x > 0 && x < width && y > 0 && y < height)) {
            continue;
        }
        Known& k = known[(reinterpret_cast<std::uintptr_t>(b.Image) * 0x9E3779B97F4A7C15u) >>
                         (sizeof(std::uintptr_t) * 8 - 4)];
        if (k.image != b.Image) {
            const TStamp stamp = b.Image->Stamp(0);
            const int left = (0 - b.Image->Width()) / 2;
            const int top = (0 - b.Image->Height()) / 2;
            // No stamp: an empty range sends every point to the clipped draw.
            const bool stamped = stamp.rows > 0;
            k = {b.Image,
                 stamp,
                 left,
                 top,
                 static_cast<std::ptrdiff_t>(top + stamp.top) * pitch +
                     static_cast<std::ptrdiff_t>(left) * 2,
                 -left,
                 stamped ? width - 8 - left : -1 - left,
                 -top,
                 height - b.Image->Height() - top};
        }
        if (x >= k.minX && x <= k.maxX && y >= k.minY && y <= k.maxY) {
            rows(k.stamp,
                 pixels + (static_cast<std::ptrdiff_t>(y) * pitch +
                           static_cast<std::ptrdiff_t>(x) * 2 + k.offset),
                 pitch);
        } else {
            DrawClippedAt(*b.Image, dest, x + k.left, y + k.top);
        }
    }
}

#if defined(PQ_MASKED_STORES)
__attribute__((target("avx512bw,avx512vl"), flatten)) void
PointsMasked(TDirectDrawSurface& dest, std::span<const TBatchImage> images) {
    PointsLoop(dest, images, MaskedRows{});
}
#endif

// The stamp's rows from `at` on (its row `top` there); every one lies on the surface.
void DrawStamp(const TStamp& stamp, std::uint16_t* at, std::ptrdiff_t pitch) {
    auto* dstRow = reinterpret_cast<std::uint8_t*>(at);
#if defined(PQ_MASKED_STORES)
    if (HasMaskedStores) {
        MaskedRows{}(stamp, dstRow, pitch);
        return;
    }
#endif
    BlendedRows{}(stamp, dstRow, pitch);
}

} // namespace

bool UseMaskedStores(bool on) {
#if defined(PQ_MASKED_STORES)
    HasMaskedStores = on && CanMaskStores;
    return HasMaskedStores;
#else
    (void)on;
    return false;
#endif
}

void DrawCentredOnPoints(TDirectDrawSurface& dest, std::span<const TBatchImage> images) {
#if defined(PQ_MASKED_STORES)
    if (HasMaskedStores) {
        PointsMasked(dest, images);
        return;
    }
#endif
    PointsLoop(dest, images, BlendedRows{});
}

TPictureCollectionItem::TStamp TPictureCollectionItem::StampOf(const Layout& l, int n) {
    const int top = l.stampRows[2 * static_cast<std::size_t>(n)];
    const int rows = l.stampRows[2 * static_cast<std::size_t>(n) + 1];
    const std::size_t first = static_cast<std::size_t>(n) * l.ph + static_cast<std::size_t>(top);
    return {l.maskedPixels.data() + first * 8, l.masks.data() + first * 8,
            l.maskBits.data() + first, top, rows};
}

TPictureCollectionItem::TStamp TPictureCollectionItem::Stamp(int n) const {
    const Layout& l = CurrentLayout();
    if (l.blocks == 0 || n < 0 || n >= l.count) {
        return {};
    }
    return StampOf(l, n);
}

void TPictureCollectionItem::DrawMasked(const Layout& l, TDirectDrawSurface& dest, int x, int y,
                                        int n) const {
    const TStamp stamp = StampOf(l, n);
    DrawStamp(
        stamp,
        reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(dest.Pixels()) +
                                         static_cast<std::ptrdiff_t>(y + stamp.top) * dest.Pitch() +
                                         static_cast<std::ptrdiff_t>(x) * 2),
        dest.Pitch());
}

namespace {

// Copies a run of n >= 1 pixels in at most a few unaligned moves: two that
// overlap in the middle for up to 8 pixels, 8-pixel moves beyond. Both
// ranges hold the same pixels wherever the moves overlap.
inline void CopyRun(std::uint16_t* d, const std::uint16_t* s, std::uint32_t n) {
    if (n >= 4) {
        if (n <= 8) {
            std::uint64_t a, b;
            std::memcpy(&a, s, 8);
            std::memcpy(&b, s + n - 4, 8);
            std::memcpy(d, &a, 8);
            std::memcpy(d + n - 4, &b, 8);
            return;
        }
        std::uint32_t i = 0;
        for (; i + 8 < n; i += 8) {
            std::memcpy(d + i, s + i, 16);
        }
        std::memcpy(d + n - 8, s + n - 8, 16);
        return;
    }
    if (n >= 2) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 2, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 2, &b, 4);
        return;
    }
    d[0] = s[0];
}

} // namespace

void TPictureCollectionItem::DrawSpans(const Layout& l, TDirectDrawSurface& dest, int x, int y,
                                       int n) const {
    auto* origin = reinterpret_cast<std::uint8_t*>(dest.Pixels()) +
                   static_cast<std::ptrdiff_t>(y) * dest.Pitch() +
                   static_cast<std::ptrdiff_t>(x) * 2;
    const std::ptrdiff_t pitch = dest.Pitch();
    const std::uint16_t* pixels = l.opaque.data();
    const Span* span = l.spans.data() + l.spanStart[static_cast<std::size_t>(n)];
    const Span* end = l.spans.data() + l.spanStart[static_cast<std::size_t>(n) + 1];
    for (; span != end; ++span) {
        auto* d = reinterpret_cast<std::uint16_t*>(origin + span->row * pitch) + span->start;
        CopyRun(d, pixels + span->pixels, span->length);
    }
}

int TPictureCollectionItem::PatternCount() const {
    return CurrentLayout().count;
}

TRect TPictureCollectionItem::PatternRect(int n) const {
    const Layout& l = CurrentLayout();
    if (n < 0 || n >= l.count) {
        return {};
    }
    const int x = static_cast<int>(l.origins[2 * n]);
    const int y = static_cast<int>(l.origins[2 * n + 1]);
    return {x, y, x + l.pw, y + l.ph};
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
    const Layout& l = CurrentLayout();
    if (n < 0 || n >= l.count) {
        return;
    }
    // Wholly on the surface, block padding included, and no wider than one
    // block: one masked 8-pixel write a row (the padding written back as it was).
    if (l.blocks > 0 && x >= 0 && y >= 0 && x <= dest.Width() - 8 && y <= dest.Height() - l.ph) {
        DrawMasked(l, dest, x, y, n);
        return;
    }
    // Wholly on the surface: stores of the opaque runs alone.
    if (Transparent && x >= 0 && y >= 0 && x <= dest.Width() - l.pw && y <= dest.Height() - l.ph) {
        DrawSpans(l, dest, x, y, n);
        return;
    }
    // Clip in 64 bits: positions near the int limits must not overflow.
    const long long left = std::max<long long>(x, 0);
    const long long top = std::max<long long>(y, 0);
    const long long right = std::min<long long>(static_cast<long long>(x) + l.pw, dest.Width());
    const long long bottom = std::min<long long>(static_cast<long long>(y) + l.ph, dest.Height());
    if (left >= right || top >= bottom) {
        return;
    }
    // Visible part in pattern coordinates: columns [c0, c1), rows [r0, r1).
    const int c0 = static_cast<int>(left - x);
    const int c1 = static_cast<int>(right - x);
    const int r0 = static_cast<int>(top - y);
    const int r1 = static_cast<int>(bottom - y);
    const int sx = static_cast<int>(l.origins[2 * n]);
    const int sy = static_cast<int>(l.origins[2 * n + 1]);

    const int srcPitch = picture_->pitch;
    const int dstPitch = dest.Pitch();
    const auto* srcRow = static_cast<const std::uint8_t*>(picture_->pixels) +
                         static_cast<std::ptrdiff_t>(sy + r0) * srcPitch +
                         static_cast<std::ptrdiff_t>(sx) * 2;
    // Points at the first visible pixel of the row: (left, row).
    auto* dstRow = reinterpret_cast<std::uint8_t*>(dest.Pixels()) + top * dstPitch + left * 2;

    if (!Transparent) {
        for (int r = r0; r < r1; ++r) {
            std::memcpy(dstRow, srcRow + c0 * 2, static_cast<std::size_t>(c1 - c0) * 2);
            srcRow += srcPitch;
            dstRow += dstPitch;
        }
        return;
    }
    const std::uint32_t* rowRuns = l.rowRuns.data() + static_cast<std::size_t>(n) * l.ph;
    for (int r = r0; r < r1; ++r) {
        const auto* s = reinterpret_cast<const std::uint16_t*>(srcRow);
        auto* d = reinterpret_cast<std::uint16_t*>(dstRow);
        for (std::uint32_t i = rowRuns[r]; i < rowRuns[r + 1]; ++i) {
            const Run& run = l.runs[i];
            const int a = std::max(static_cast<int>(run.start), c0);
            const int b = std::min(static_cast<int>(run.start + run.length), c1);
            for (int k = a; k < b; ++k) {
                d[k - c0] = s[k];
            }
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
