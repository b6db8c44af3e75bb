// SPDX-License-Identifier: GPL-3.0-or-later
// Small keyed pictures drawn from their stamps: the rows merged or stored
// under a bit mask (chosen once, by what the processor has), and the loop
// that draws a swarm of them centred on their points.
#include "dxsurface.h"

#include "picture_layout.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PQ_MASKED_STORES 1
#endif

#include <array>
#include <cstdint>

namespace dx {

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

} // namespace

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

TPictureCollectionItem::TStamp TPictureCollectionItem::Stamp(int n) const {
    const Layout& l = CurrentLayout();
    if (l.blocks == 0 || n < 0 || n >= l.count) {
        return {};
    }
    return StampOf(l, n);
}

} // namespace dx
