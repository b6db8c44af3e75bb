// SPDX-License-Identifier: GPL-3.0-or-later
#include "explotion.h"

#include <cmath>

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

} // namespace

void TPixel::Recalc() {
    // A NaN angle never equals itself and is simply recomputed every time.
    const bool newAngle = !(LaunchAngle == trigAngle_);
    if (newAngle) {
        trigAngle_ = LaunchAngle;
        cosAngle_ = cosl(LaunchAngle);
        sinAngle_ = sinl(LaunchAngle);
    }
    if (newAngle || !(LaunchSpeed == productSpeed_)) {
        productSpeed_ = LaunchSpeed;
        cosSpeed_ = cosAngle_ * LaunchSpeed;
        sinSpeed_ = sinAngle_ * LaunchSpeed;
    }
    // Evaluated left to right in extended precision; cosine to x, sine to y:
    // (cos * speed) * time and (sin * speed) * time - gravity * time * time / 2.
    OffsetX = RoundToInt32(cosSpeed_ * Time);
    OffsetY = RoundToInt32(sinSpeed_ * Time - Gravity * Time * Time / 2);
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
    for (std::int32_t i = 0; i < PixelCount; ++i) {
        TPixel& p = *Pixels[static_cast<std::size_t>(i)];
        // Time accumulates by repeated addition; the rounding of each sum is part of when
        // a particle restarts.
        p.Time = p.Time + TimeStep;
        if (p.Time > static_cast<long double>(p.Lifetime)) {
            p.Time = 0;
        }
        p.Recalc();
    }
}
