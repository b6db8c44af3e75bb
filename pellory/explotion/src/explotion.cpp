// SPDX-License-Identifier: GPL-3.0-or-later
#include "explotion.h"

#include <cmath>
#include <cstring>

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

} // namespace

void TPixel::Recalc() {
    RecalcAt(Time);
}

void TPixel::RecalcAt(long double t) {
    // The cache is keyed by the bits of the angle and the speed, compared as
    // integers: x87 loads of extended floats are the dear part of a burst's
    // frame. Values equal but for their bits (+0 and -0; NaNs) give the same
    // offsets from either's products, and a NaN gives NaN products either way.
    if (!(BitsOf(LaunchAngle) == BitsOf(trigAngle_)) ||
        !(BitsOf(LaunchSpeed) == BitsOf(productSpeed_))) {
        trigAngle_ = LaunchAngle;
        productSpeed_ = LaunchSpeed;
        cosSpeed_ = cosl(LaunchAngle) * LaunchSpeed;
        sinSpeed_ = sinl(LaunchAngle) * LaunchSpeed;
    }
    // Evaluated left to right in extended precision; cosine to x, sine to y:
    // (cos * speed) * time and (sin * speed) * time - gravity * time * time / 2.
    OffsetX = RoundToInt32(cosSpeed_ * t);
    OffsetY = RoundToInt32(sinSpeed_ * t - Gravity * t * t / 2);
}

void TPixel::SetGravity(long double gravity) {
    Gravity = gravity;
    Recalc();
}

bool TFlash::AddPixel(long double speed, long double angle) {
    if (PixelCount >= Capacity) {
        return false;
    }
    auto pixel = std::make_unique<TPixel>();
    pixel->LaunchSpeed = speed;
    pixel->LaunchAngle = angle;
    Pixels[static_cast<std::size_t>(PixelCount)] = std::move(pixel);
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
    for (std::int32_t i = 0; i < PixelCount; ++i) {
        TPixel& p = *Pixels[static_cast<std::size_t>(i)];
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
        }
        StoreBits(p.Time, nextBits);
        p.RecalcAt(next);
    }
}
