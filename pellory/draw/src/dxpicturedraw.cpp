// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one pattern of a picture: by its stamp or its spans where it lies
// wholly on the surface, else clipped, row by row over its runs.
#include "dxsurface.h"

#include "picture_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dx {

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

    const int srcPitch = pictureWidth_ * 2;
    const int dstPitch = dest.Pitch();
    const auto* srcRow = reinterpret_cast<const std::uint8_t*>(picture_.data()) +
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

} // namespace dx
