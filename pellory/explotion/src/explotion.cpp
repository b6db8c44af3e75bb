// SPDX-License-Identifier: GPL-3.0-or-later
#include "explotion.h"

#include <algorithm>
#include <cmath>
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
// Why it is safe: when every input is zero or normal within 2^+-1000, each double is
// within 2^-53 of its input, and each of the at most four roundings on either side
// (2^-53 in a double, 2^-64 in extended) adds less than that of the terms again, so
// the double result D and the extended result E differ by under 2^-50 * (sum of the
// terms' magnitudes) plus 2^-1000 for products that underflow the double. That is
// far below Slack * (sum of the terms + 1). If D lies farther than that from every
// half-integer, no half-integer lies between D and E, so E rounds (ties to even) to
// the integer nearest D. With this Slack no sum of 2^30 or more passes, so the
// integer is well inside 32 bits, where E does not saturate. An input outside the
// range is a NaN here, as is a product that overflows: NaN passes no test.
constexpr double Slack = 0x1p-31;

// Whether an extended value is zero or normal within 2^+-1000 (an unnormal, a
// denormal, an infinity or a NaN is not).
inline bool InFastRange(const Bits80& b) {
    const int exponent = b.signExponent & 0x7fff;
    if (exponent == 0) {
        return b.significand == 0;
    }
    constexpr int bias = 16383;
    return exponent > bias - 1000 && exponent < bias + 1000 && (b.significand >> 63) != 0;
}

inline double FastValue(const long double& v) {
    return InFastRange(BitsOf(v)) ? static_cast<double>(v)
                                  : std::numeric_limits<double>::quiet_NaN();
}

#if defined(__SSE2__)
// Both offsets at once, x in the low lane and y in the high one. Returns which are
// settled (bit 0 x, bit 1 y) and stores their integers in offsets (x in the low half).
inline int FastOffsets(const double* cosSinSpeed, double fall, __m128d time,
                       std::uint64_t& offsets) {
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
    // Adding and taking away 1.5 * 2^52 rounds to an integer (ties to even) for
    // anything below 2^51, leaving the integer in the low bits of the sum.
    const __m128d toInteger = _mm_set1_pd(0x1.8p52);
    const __m128d product = _mm_mul_pd(_mm_loadu_pd(cosSinSpeed), time);
    const __m128d drop = _mm_set_pd(fall, 0.0);
    const __m128d d = _mm_sub_pd(product, drop);
    const __m128d terms = _mm_add_pd(_mm_and_pd(product, magnitude), _mm_and_pd(drop, magnitude));
    // 0.5 less Slack * (terms + 1): how near the integer d must lie.
    const __m128d room =
        _mm_sub_pd(_mm_set1_pd(0.5 - Slack), _mm_mul_pd(terms, _mm_set1_pd(Slack)));
    const __m128d sum = _mm_add_pd(d, toInteger);
    const __m128d nearest = _mm_sub_pd(sum, toInteger);
    const __m128d off = _mm_and_pd(_mm_sub_pd(d, nearest), magnitude);
    const int settled = _mm_movemask_pd(_mm_cmplt_pd(off, room));
    offsets = static_cast<std::uint64_t>(
        _mm_cvtsi128_si64(_mm_shuffle_epi32(_mm_castpd_si128(sum), _MM_SHUFFLE(3, 2, 2, 0))));
    return settled;
}
#endif

} // namespace

void TPixel::Recalc() {
    // Evaluated left to right in extended precision; cosine to x, sine to y:
    // cos * speed * time and sin * speed * time - gravity * time * time / 2.
    const long double t = Time;
    OffsetX = RoundToInt32(cosl(LaunchAngle) * LaunchSpeed * t);
    OffsetY = RoundToInt32(sinl(LaunchAngle) * LaunchSpeed * t - Gravity * t * t / 2);
}

void TPixel::SetGravity(long double gravity) {
    Gravity = gravity;
    Recalc();
}

void TFlash::Retake(std::size_t index, const TPixel& p) {
    Products& products = products_[index];
    products.cosSpeed = cosl(p.LaunchAngle) * p.LaunchSpeed;
    products.sinSpeed = sinl(p.LaunchAngle) * p.LaunchSpeed;
    Launch& launch = launches_[index];
    const Bits80 angle = BitsOf(p.LaunchAngle);
    const Bits80 speed = BitsOf(p.LaunchSpeed);
    const Bits80 gravity = BitsOf(p.Gravity);
    launch.angle = angle.significand;
    launch.speed = speed.significand;
    launch.gravity = gravity.significand;
    launch.angleExponent = angle.signExponent;
    launch.speedExponent = speed.signExponent;
    launch.gravityExponent = gravity.signExponent;
    launch.cosSinSpeed[0] = FastValue(products.cosSpeed);
    launch.cosSinSpeed[1] = FastValue(products.sinSpeed);
    launch.halfGravity = FastValue(p.Gravity) / 2;
}

bool TFlash::AddPixel(long double speed, long double angle) {
    if (PixelCount >= Capacity) {
        return false;
    }
    auto pixel = std::make_unique<TPixel>();
    pixel->LaunchSpeed = speed;
    pixel->LaunchAngle = angle;
    const auto index = static_cast<std::size_t>(PixelCount);
    if (launches_.size() <= index) {
        launches_.resize(index + 1);
        products_.resize(index + 1);
    }
    Retake(index, *pixel);
    Pixels[index] = std::move(pixel);
    ++PixelCount;
    return true;
}

TPixel* TFlash::GetPixel(std::int32_t index) const {
    if (index < 0 || index >= PixelCount) {
        return nullptr;
    }
    return Pixels[static_cast<std::size_t>(index)].get();
}

void TFlash::Advance() {
    const long double step = TimeStep;
    // The particles of a burst mostly share one clock: a particle whose time and
    // lifetime match the one before it (bit for bit) reaches the same next time,
    // so the sum is taken once per run of them. Each particle still keeps its own
    // time, accumulated by repeated addition; the rounding of each sum is part of
    // when a particle restarts.
    bool known = false;
    Bits80 before{};
    std::int32_t lifetime = 0;
    long double next = 0;
    Bits80 nextBits{};
    double time = 0;        // next, for the fast reckoning
    double timeSquared = 0; // time * time
    // Only indices that hold a particle taken in by AddPixel, whatever PixelCount says.
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(PixelCount, 0)), launches_.size());
    for (std::size_t i = 0; i < count; ++i) {
        TPixel* pixel = Pixels[i].get();
        if (pixel == nullptr) {
            continue;
        }
        TPixel& p = *pixel;
        const Bits80 now = BitsOf(p.Time);
        if (!known || !(now == before) || p.Lifetime != lifetime) {
            long double t = p.Time + step;
            if (t > static_cast<long double>(p.Lifetime)) {
                t = 0;
            }
            known = true;
            before = now;
            lifetime = p.Lifetime;
            next = t;
            nextBits = BitsOf(t);
            time = FastValue(t);
            timeSquared = time * time;
        }
        StoreBits(p.Time, nextBits);

        // Launch values or gravity written since they were taken: take them again.
        // Values equal but for their bits (+0 and -0; NaNs) are taken again too,
        // which costs a little and changes nothing.
        const Bits80 angle = BitsOf(p.LaunchAngle);
        const Bits80 speed = BitsOf(p.LaunchSpeed);
        const Bits80 gravity = BitsOf(p.Gravity);
        const Launch* launch = &launches_[i];
        if (((angle.significand ^ launch->angle) | (speed.significand ^ launch->speed) |
             (gravity.significand ^ launch->gravity) |
             static_cast<std::uint64_t>((angle.signExponent ^ launch->angleExponent) |
                                        (speed.signExponent ^ launch->speedExponent) |
                                        (gravity.signExponent ^ launch->gravityExponent))) != 0) {
            Retake(i, p);
        }

        // Evaluated left to right in extended precision; cosine to x, sine to y:
        // (cos * speed) * time and (sin * speed) * time - gravity * time * time / 2.
        int settled = 0;
        std::uint64_t offsets = 0;
#if defined(__SSE2__)
        settled = FastOffsets(launch->cosSinSpeed, launch->halfGravity * timeSquared,
                              _mm_set1_pd(time), offsets);
#endif
        p.OffsetX = (settled & 1) != 0 ? static_cast<std::int32_t>(offsets)
                                       : RoundToInt32(products_[i].cosSpeed * next);
        p.OffsetY = (settled & 2) != 0
                        ? static_cast<std::int32_t>(offsets >> 32)
                        : RoundToInt32(products_[i].sinSpeed * next - p.Gravity * next * next / 2);
    }
}
