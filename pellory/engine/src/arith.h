// SPDX-License-Identifier: GPL-3.0-or-later
// Integer and rounding helpers of the level engine.
//
// Level coordinates are int32, but a map file may hold any int32 at all, so no
// sum, difference or product of coordinates may overflow. Inside the ranges a
// real level uses, every helper gives the plain 32-bit result.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace pellory_engine_detail {

// Products of a coordinate difference and a product of two coordinates reach
// about 2^96, so the intersection terms are formed exactly in 128 bits.
__extension__ typedef __int128 Int128;

constexpr int64_t Int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();

/// a + b modulo 2^32: what 32-bit hardware gives, without undefined behaviour.
constexpr int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

/// -a modulo 2^32 (INT32_MIN stays INT32_MIN).
constexpr int32_t WrapNeg(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

/// v limited to the int32 range.
constexpr int32_t Saturate(int64_t v) {
    if (v < Int32Min) {
        return static_cast<int32_t>(Int32Min);
    }
    if (v > Int32Max) {
        return static_cast<int32_t>(Int32Max);
    }
    return static_cast<int32_t>(v);
}

/// a + b limited to the int32 range.
constexpr int32_t SatAdd(int32_t a, int32_t b) {
    return Saturate(static_cast<int64_t>(a) + b);
}

/// a - b limited to the int32 range.
constexpr int32_t SatSub(int32_t a, int32_t b) {
    return Saturate(static_cast<int64_t>(a) - b);
}

/// Exact integers convert exactly; wider ones round to nearest. The int64
/// path is the common one and much cheaper than the 128-bit conversion.
inline long double ToLongDouble(Int128 v) {
    if (v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max()) {
        return static_cast<long double>(static_cast<int64_t>(v));
    }
    return static_cast<long double>(v);
}

/// Rounds to the nearest integer, ties to the even neighbour (R(1289.5) =
/// 1290, R(1288.5) = 1288): rintl in the default rounding mode. (nearbyintl
/// rounds the same but saves and restores the FPU state, about 70 times slower.)
/// Returns false for NaN, an infinity or a result outside int32; Out is then
/// left alone, so no out-of-range float-to-int conversion ever happens.
inline bool RoundToInt32(long double v, int32_t& Out) {
    const long double r = std::rintl(v);
    if (!(r >= static_cast<long double>(Int32Min) && r <= static_cast<long double>(Int32Max))) {
        return false; // also NaN
    }
    Out = static_cast<int32_t>(r);
    return true;
}

/// Like RoundToInt32 but saturating: values beyond int32 become INT32_MIN or
/// INT32_MAX, NaN becomes 0 (callers never produce NaN; it is defined anyway).
inline int32_t RoundSaturate(long double v) {
    const long double r = std::rintl(v);
    if (std::isnan(r)) {
        return 0;
    }
    if (r <= static_cast<long double>(Int32Min)) {
        return static_cast<int32_t>(Int32Min);
    }
    if (r >= static_cast<long double>(Int32Max)) {
        return static_cast<int32_t>(Int32Max);
    }
    return static_cast<int32_t>(r);
}

} // namespace pellory_engine_detail
