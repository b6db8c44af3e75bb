// SPDX-License-Identifier: GPL-3.0-or-later
#include "explotion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Nearest integer with ties to the even neighbour (the default rounding mode), held in
// 32 bits. A NaN gives 0 and anything beyond the 32-bit range saturates, so absurd
// launch values cannot make the conversion undefined.
std::int32_t RoundToInt32(long double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // Whatever rounds beyond the range saturates (a tie at either end rounds
    // to the even neighbour, outside the range above and inside it below).
    if (!(v < 2147483647.5L)) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (v < -2147483648.5L) {
        return std::numeric_limits<std::int32_t>::min();
    }
#if defined(__x86_64__) || defined(__i386__)
    // One fistp in the current rounding mode (to nearest, ties to even, as
    // for rintl), without rintl's call or a cast's switch of the control word.
    std::int64_t r;
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
    return static_cast<std::int32_t>(r);
#else
    return static_cast<std::int32_t>(rintl(v));
#endif
}

// The ten bytes of an extended float that carry its value (the rest is padding).
struct Bits80 {
    std::uint64_t significand;
    std::uint16_t signExponent;
    bool operator==(const Bits80&) const = default;
};

inline Bits80 BitsOf(const long double& v) {
    Bits80 b;
    std::memcpy(&b.significand, &v, 8);
    std::memcpy(&b.signExponent, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    return b;
}

inline void StoreBits(long double& v, const Bits80& b) {
    std::memcpy(&v, &b.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &b.signExponent, 2);
}

// The fast reckoning. Both offsets are reckoned in doubles from the doubles of their
// extended-precision inputs (cos * speed, sin * speed, gravity / 2, time); each is
// settled when its double is plainly nearer one integer than any other, and left to
// the exact extended reckoning otherwise.
//
// Why it is safe: with every input zero or normal within 2^+-500 (any other is a NaN
// here), each double is within 2^-53 (relative) of its extended value, and the
// roundings on either side (2^-53 in doubles, 2^-64 in extended) come to at most six
// such errors on any term. No product of two inputs leaves the doubles' normal range;
// gravity / 2 * t^2 may underflow, by under 2^-1022, whether or not subnormals are
// flushed. So the double result D and the extended result E differ by under
// 2^-50 * S + 2^-1022, S being the sum of the terms' magnitudes (|cos * speed * t|, or
// |sin * speed * t| + |gravity / 2 * t^2|), and Slack * (S + 1) is far more. When D
// lies farther than that from every half-integer, no half-integer lies between D and
// E, and E rounds (ties to even) to the integer nearest D. With this Slack no S of
// 2^30 or more passes, so the integer is well inside 32 bits, where E does not
// saturate; an infinity or a NaN passes no test. Both reckonings round to nearest, the
// default mode the extended one always assumed.
constexpr double Slack = 0x1p-31;

// Whether an extended value is zero or normal within 2^+-500 (an unnormal, a
// denormal, an infinity or a NaN is not).
inline bool InFastRange(const Bits80& b) {
    const int exponent = b.signExponent & 0x7fff;
    if (exponent == 0) {
        return b.significand == 0;
    }
    constexpr int bias = 16383;
    return exponent > bias - 500 && exponent < bias + 500 && (b.significand >> 63) != 0;
}

inline double FastValue(const long double& v) {
    return InFastRange(BitsOf(v)) ? static_cast<double>(v)
                                  : std::numeric_limits<double>::quiet_NaN();
}

#if defined(__SSE2__)
// The fast reckoning of both offsets at once, x in the low lane and y in the high one,
// with its constants made once for a whole Advance.
class FastOffsets {
public:
    // Which offsets are settled (bit 0 x, bit 1 y), their integers stored in offsets
    // (x in the low half). time holds the time in both lanes, timeSquared its square.
    int operator()(const double* cosSinSpeed, const double* halfGravity, __m128d time,
                   __m128d timeSquared, std::uint64_t& offsets) const {
        const __m128d product = _mm_mul_pd(_mm_loadu_pd(cosSinSpeed), time);
        const __m128d drop = _mm_mul_pd(_mm_loadh_pd(_mm_setzero_pd(), halfGravity), timeSquared);
        const __m128d d = _mm_sub_pd(product, drop);
        const __m128d terms =
            _mm_add_pd(_mm_and_pd(product, magnitude_), _mm_and_pd(drop, magnitude_));
        // 0.5 less Slack * (terms + 1): how near its integer d must lie.
        const __m128d room = _mm_sub_pd(halfLessSlack_, _mm_mul_pd(terms, slack_));
        const __m128d sum = _mm_add_pd(d, toInteger_);
        const __m128d off = _mm_and_pd(_mm_sub_pd(d, _mm_sub_pd(sum, toInteger_)), magnitude_);
        offsets = static_cast<std::uint64_t>(
            _mm_cvtsi128_si64(_mm_shuffle_epi32(_mm_castpd_si128(sum), _MM_SHUFFLE(3, 2, 2, 0))));
        return _mm_movemask_pd(_mm_cmplt_pd(off, room));
    }

private:
    const __m128d magnitude_ = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    // Adding and taking away 1.5 * 2^52 rounds to an integer (ties to even) anything
    // below 2^51, and leaves the integer in the low bits of the sum.
    const __m128d toInteger_ = _mm_set1_pd(0x1.8p52);
    const __m128d halfLessSlack_ = _mm_set1_pd(0.5 - Slack);
    const __m128d slack_ = _mm_set1_pd(Slack);
};

// The ten value bytes of three extended floats (the rest is padding) compared with ten
// bytes each at keys, keys + 10 and keys + 20; 36 bytes must be readable at keys.
inline bool SameValueBytes(const long double& a, const long double& b, const long double& c,
                           const unsigned char* keys, __m128i valueBytes) {
    const auto load = [](const void* at) {
        return _mm_loadu_si128(static_cast<const __m128i*>(at));
    };
    const __m128i differ = _mm_or_si128(
        _mm_or_si128(_mm_xor_si128(load(&a), load(keys)), _mm_xor_si128(load(&b), load(keys + 10))),
        _mm_xor_si128(load(&c), load(keys + 20)));
    const __m128i same = _mm_cmpeq_epi8(_mm_and_si128(differ, valueBytes), _mm_setzero_si128());
    return _mm_movemask_epi8(same) == 0xffff;
}
#endif

// The extended-precision cosine and sine of an angle, remembered by the angle's bits.
// A burst's angles come from a few hundred values, and each pair costs a reduction
// of a large argument (most of a burst's start); the same bits give the same
// results, so the remembered pair is the one cosl and sinl would give.
class CosSinMemo {
public:
    void operator()(const long double& angle, long double& cosine, long double& sine) {
        const Bits80 key = BitsOf(angle);
        const std::uint64_t h =
            (key.significand ^ (std::uint64_t{key.signExponent} << 48)) * 0x9E3779B97F4A7C15u;
        const std::size_t home = static_cast<std::size_t>(h >> (64 - SizeBits));
        for (std::size_t k = 0; k < Probes; ++k) {
            const Entry& e = entries_[(home + k) & (Size - 1)];
            if (e.used && e.key == key) {
                cosine = e.cosine;
                sine = e.sine;
                return;
            }
        }
        cosine = cosl(angle);
        sine = sinl(angle);
        // Into the first free place of the few looked at, else over the one after
        // the place last taken there.
        std::size_t at = (home + next_++ % Probes) & (Size - 1);
        for (std::size_t k = 0; k < Probes; ++k) {
            if (!entries_[(home + k) & (Size - 1)].used) {
                at = (home + k) & (Size - 1);
                break;
            }
        }
        entries_[at] = {key, true, cosine, sine};
    }

private:
    static constexpr int SizeBits = 11;
    static constexpr std::size_t Size = std::size_t{1} << SizeBits;
    static constexpr std::size_t Probes = 4;
    struct Entry {
        Bits80 key;
        bool used;
        long double cosine;
        long double sine;
    };
    std::array<Entry, Size> entries_{};
    std::size_t next_ = 0;
};

// One table a thread (bursts are made on the game's thread; tests may make them on
// others), made when that thread first needs it.
void CosSin(const long double& angle, long double& cosine, long double& sine) {
    thread_local std::unique_ptr<CosSinMemo> memo;
    if (!memo) {
        memo = std::make_unique<CosSinMemo>();
    }
    (*memo)(angle, cosine, sine);
}

} // namespace

void TPixel::Recalc() {
    // Evaluated left to right in extended precision; cosine to x, sine to y:
    // cos * speed * time and sin * speed * time - gravity * time * time / 2.
    const long double t = Time;
    if (t == 0) {
        // Every product with a zero time is zero or, from an infinite or NaN value, NaN:
        // the origin either way, without the cosine and sine (a burst sets each new
        // particle's gravity at time 0).
        OffsetX = 0;
        OffsetY = 0;
        return;
    }
    OffsetX = RoundToInt32(cosl(LaunchAngle) * LaunchSpeed * t);
    OffsetY = RoundToInt32(sinl(LaunchAngle) * LaunchSpeed * t - Gravity * t * t / 2);
}

void TPixel::SetGravity(long double gravity) {
    Gravity = gravity;
    Recalc();
}

// Whether the launch values and gravity were taken of exactly the particle's (bit for
// bit; values equal but for their bits, +0 and -0 or NaNs, are taken again, which
// costs a little and changes nothing).
bool TFlash::Taken(std::size_t index, const TPixel& p) const {
    const unsigned char* keys = launches_[index].keys;
    return std::memcmp(&p.LaunchAngle, keys, 10) == 0 &&
           std::memcmp(&p.LaunchSpeed, keys + 10, 10) == 0 &&
           std::memcmp(&p.Gravity, keys + 20, 10) == 0;
}

void TFlash::Retake(std::size_t index, const TPixel& p, bool launchTaken) {
    Launch& launch = launches_[index];
    // The cosine and sine only for a new angle or speed, not for a new gravity.
    if (!launchTaken || std::memcmp(&p.LaunchAngle, launch.keys, 10) != 0 ||
        std::memcmp(&p.LaunchSpeed, launch.keys + 10, 10) != 0) {
        Products& products = products_[index];
        long double cosine = 0;
        long double sine = 0;
        CosSin(p.LaunchAngle, cosine, sine);
        products.cosSpeed = cosine * p.LaunchSpeed;
        products.sinSpeed = sine * p.LaunchSpeed;
        std::memcpy(launch.keys, &p.LaunchAngle, 10);
        std::memcpy(launch.keys + 10, &p.LaunchSpeed, 10);
        launch.cosSinSpeed[0] = FastValue(products.cosSpeed);
        launch.cosSinSpeed[1] = FastValue(products.sinSpeed);
    }
    std::memcpy(launch.keys + 20, &p.Gravity, 10);
    launch.halfGravity = FastValue(p.Gravity) / 2;
}

bool TFlash::AddPixel(long double speed, long double angle) {
    if (PixelCount < 0 || PixelCount >= Capacity) {
        return false;
    }
    const auto index = static_cast<std::size_t>(PixelCount);
    const std::size_t block = index / BlockSize;
    if (block >= blocks_.size() || !blocks_[block]) {
        // What a new block needs is reserved before anything is stored, so a failed
        // allocation leaves the burst as it was.
        const std::size_t room = std::min<std::size_t>(Capacity, (block + 1) * BlockSize);
        Pixels.reserve(room);
        products_.reserve(room);
        launches_.reserve(room);
        if (block >= blocks_.size()) {
            blocks_.resize(block + 1);
        }
        // Each particle gets its defaults as it is added; the block is not
        // cleared first.
        blocks_[block] = std::unique_ptr<TPixel[]>(new TPixel[BlockSize]);
    }
    TPixel* pixel = &blocks_[block][index % BlockSize];
    *pixel = TPixel{}; // a place given up by lowering PixelCount starts afresh too
    pixel->LaunchSpeed = speed;
    pixel->LaunchAngle = angle;
    if (launches_.size() <= index) {
        // products_ first: should either throw, launches_, which bounds Advance, is
        // never the longer.
        products_.resize(index + 1);
        launches_.resize(index + 1);
    }
    Retake(index, *pixel, false);
    Pixels.resize(index);
    Pixels.push_back(pixel);
    ++PixelCount;
    return true;
}

void TFlash::AdvanceSlowly(std::size_t index, TPixel& p) {
    if (!Taken(index, p)) {
        Retake(index, p, true);
    }
    // Evaluated left to right in extended precision; cosine to x, sine to y:
    // (cos * speed) * time and (sin * speed) * time - gravity * time * time / 2.
    const Products& products = products_[index];
    const long double t = p.Time;
    p.OffsetX = RoundToInt32(products.cosSpeed * t);
    p.OffsetY = RoundToInt32(products.sinSpeed * t - p.Gravity * t * t / 2);
}

void TFlash::Advance() {
    const long double step = TimeStep;
    // Only indices that hold a particle taken in by AddPixel, whatever PixelCount says.
    const std::size_t count = std::min(
        {static_cast<std::size_t>(std::max(PixelCount, 0)), launches_.size(), Pixels.size()});
    const Launch* const launches = launches_.data();
    static_assert(offsetof(Launch, keys) == 0 && sizeof(Launch) >= 36,
                  "the keys are read 16 bytes at a time from each ten");
#if defined(__SSE2__)
    const FastOffsets fastOffsets;
    const __m128i valueBytes = _mm_set_epi64x(0xffff, -1);
    __m128d time = _mm_setzero_pd();        // the next time, in both lanes
    __m128d timeSquared = _mm_setzero_pd(); // its square, in both lanes
#endif
    // The particles of a burst mostly share one clock: a particle whose time and
    // lifetime match the one before it (bit for bit) reaches the same next time,
    // so the sum is taken once per run of them. Each particle still keeps its own
    // time, accumulated by repeated addition; the rounding of each sum is part of
    // when a particle restarts. No time's exponent bits match the first "before".
    std::uint64_t beforeSignificand = 0;
    std::uint32_t beforeExponent = 0x10000;
    std::int32_t lifetime = 0;
    Bits80 nextBits{};
    // A block's particles that the fast reckoning cannot settle, or whose launch
    // values were written, are marked and done after it: the loop over the block
    // calls nothing and keeps its constants in registers.
    constexpr std::size_t Block = 64;
    for (std::size_t first = 0; first < count; first += Block) {
        const std::size_t end = std::min(count, first + Block);
        std::uint64_t slow = 0;
        for (std::size_t i = first; i < end; ++i) {
            TPixel* pixel = Pixels[i];
            if (pixel == nullptr) {
                continue;
            }
            TPixel& p = *pixel;
            const Bits80 now = BitsOf(p.Time);
            if (((now.significand ^ beforeSignificand) | (now.signExponent ^ beforeExponent) |
                 static_cast<std::uint32_t>(p.Lifetime ^ lifetime)) != 0) {
                long double t = p.Time + step;
                if (t > static_cast<long double>(p.Lifetime)) {
                    t = 0;
                }
                beforeSignificand = now.significand;
                beforeExponent = now.signExponent;
                lifetime = p.Lifetime;
                nextBits = BitsOf(t);
#if defined(__SSE2__)
                time = _mm_set1_pd(FastValue(t));
                timeSquared = _mm_mul_pd(time, time);
#endif
            }
            StoreBits(p.Time, nextBits);
#if defined(__SSE2__)
            const Launch& launch = launches[i];
            std::uint64_t offsets = 0;
            if (SameValueBytes(p.LaunchAngle, p.LaunchSpeed, p.Gravity, launch.keys, valueBytes) &&
                fastOffsets(launch.cosSinSpeed, &launch.halfGravity, time, timeSquared, offsets) ==
                    3) {
                p.OffsetX = static_cast<std::int32_t>(offsets);
                p.OffsetY = static_cast<std::int32_t>(offsets >> 32);
                continue;
            }
#endif
            slow |= std::uint64_t{1} << (i - first);
        }
        for (; slow != 0; slow &= slow - 1) {
            const std::size_t i = first + static_cast<std::size_t>(std::countr_zero(slow));
            AdvanceSlowly(i, *Pixels[i]);
        }
    }
}
