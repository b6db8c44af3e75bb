// SPDX-License-Identifier: GPL-3.0-or-later
#include "pixel_widen.h"

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dx {

// Each row is located by its byte pitch, widened eight pixels at a time where SSE2 is built in,
// and finished by Widen565, so both paths must give identical pixels. That needs top to hold
// nothing below its high byte: the vector path masks the rest off, Widen565 would not.
void Widen565Rows(const std::uint16_t* from, int fromPitch, std::uint32_t* to, int toPitch,
                  int width, int height, std::uint32_t top) {
#if defined(__SSE2__)
    const __m128i low5 = _mm_set1_epi16(0x1F);
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i by255 = _mm_set1_epi16(255);
    const __m128i div31 = _mm_set1_epi16(static_cast<short>(8457));
    const __m128i by43 = _mm_set1_epi16(43);
    const __m128i topHalf = _mm_set1_epi16(static_cast<short>((top >> 16) & 0xFF00));
    bool streamed = false;
#endif
    for (int y = 0; y < height; ++y) {
        const auto* s =
            reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(from) +
                                                   static_cast<std::ptrdiff_t>(y) * fromPitch);
        auto* d = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(to) +
                                                   static_cast<std::ptrdiff_t>(y) * toPitch);
        int x = 0;
#if defined(__SSE2__)
        // Eight pixels at a time: red and the top byte make the high half of
        // each result, green and blue the low half. v * 255 / 31 is
        // (v * 255 * 8457) >> 18 and g / 24 is (g * 43) >> 10 for every 5-
        // and 6-bit v and g.
        const bool aligned = (reinterpret_cast<std::uintptr_t>(d) & 15) == 0;
        for (; x + 8 <= width; x += 8) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            const __m128i r = _mm_srli_epi16(p, 11);
            const __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), low6);
            const __m128i b = _mm_and_si128(p, low5);
            // With r = 16: 16 * 255 = 4080, the high half of 4080 * 8457 is 526, and 526 >> 2 =
            // 131, as 4080 / 31 rounds down. The largest product, 31 * 255 = 7905, still fits 16
            // bits.
            const __m128i r8 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(r, by255), div31), 2);
            const __m128i g8 =
                _mm_add_epi16(_mm_slli_epi16(g, 2), _mm_srli_epi16(_mm_mullo_epi16(g, by43), 10));
            const __m128i b8 = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(b, by255), div31), 2);
            const __m128i lo = _mm_or_si128(_mm_slli_epi16(g8, 8), b8);
            const __m128i hi = _mm_or_si128(r8, topHalf);
            auto* out = reinterpret_cast<__m128i*>(d + x);
            // Streaming stores fault on an address off 16 bytes. Eight pixels are 32 bytes, so a
            // row that starts aligned stays so; the pitch may make the next row differ.
            if (aligned) {
                _mm_stream_si128(out, _mm_unpacklo_epi16(lo, hi));
                _mm_stream_si128(out + 1, _mm_unpackhi_epi16(lo, hi));
            } else {
                _mm_storeu_si128(out, _mm_unpacklo_epi16(lo, hi));
                _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, hi));
            }
        }
        streamed = streamed || aligned;
#endif
        // Takes the last 0 to 7 pixels, or the whole row without SSE2: a width of 643 leaves 3.
        for (; x < width; ++x) {
            d[x] = Widen565(s[x], top);
        }
    }
#if defined(__SSE2__)
    // Streamed stores are weakly ordered; the fence puts them ahead of any store that follows,
    // such as one announcing the frame.
    if (streamed) {
        _mm_sfence();
    }
#endif
}

} // namespace dx
