// SPDX-License-Identifier: GPL-3.0-or-later
// Small value types shared by the platform layer: sets of enumerators, colours
// and rectangles. The clock that paces frames is in dxclock.h.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace dx {

/// 16-bit unsigned, the width of a key code.
using Word = std::uint16_t;

/// A set of enumerators of E, whose values lie in 0..N-1 (like a Pascal set).
/// `Options + doFullScreen`, `Options.Contains(doFullScreen)`, `Options -= x`.
template <class E, std::size_t N> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items) {
            Include(e);
        }
    }
    /// True when e is in the set; values outside 0..N-1 are never in it.
    bool Contains(E e) const {
        const auto i = static_cast<std::size_t>(e);
        return i < N && bits_.test(i);
    }
    /// Adds e; values outside 0..N-1 are ignored.
    TSet& Include(E e) {
        const auto i = static_cast<std::size_t>(e);
        if (i < N) {
            bits_.set(i);
        }
        return *this;
    }
    TSet& Exclude(E e) {
        const auto i = static_cast<std::size_t>(e);
        if (i < N) {
            bits_.reset(i);
        }
        return *this;
    }
    TSet& operator+=(E e) { return Include(e); }
    TSet& operator-=(E e) { return Exclude(e); }
    TSet& operator+=(const TSet& o) {
        bits_ |= o.bits_;
        return *this;
    }
    TSet& operator-=(const TSet& o) {
        bits_ &= ~o.bits_;
        return *this;
    }
    friend TSet operator+(TSet s, E e) { return s += e; }
    friend TSet operator-(TSet s, E e) { return s -= e; }
    friend TSet operator+(TSet s, const TSet& o) { return s += o; }
    friend TSet operator-(TSet s, const TSet& o) { return s -= o; }
    bool operator==(const TSet&) const = default;
    bool Empty() const { return bits_.none(); }
    std::size_t Count() const { return bits_.count(); }
    void Clear() { bits_.reset(); }

private:
    std::bitset<N> bits_;
};

/// A colour as the original platform stores it: 0x00BBGGRR (red in the low byte).
using TColor = std::uint32_t;

constexpr TColor RGB(int r, int g, int b) {
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(TColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
constexpr TColor clBlue = RGB(0, 0, 255);
constexpr TColor clGray = RGB(128, 128, 128);
constexpr TColor clYellow = RGB(255, 255, 0);

/// The RGB565 pixel value of a colour, as SDL maps it: each channel truncated
/// to its 5 or 6 bits. Neighbouring colours collapse to one value at 16 bits.
constexpr std::uint16_t ColorTo565(TColor c) {
    return static_cast<std::uint16_t>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) |
                                      (GetBValue(c) >> 3));
}

/// One entry of a 256-colour table: red, green, blue, reserved.
struct TRGBQuad {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::uint8_t Reserved = 0;
    bool operator==(const TRGBQuad&) const = default;
};

/// A pixel rectangle; Right and Bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TRect&) const = default;
};

/// Strict overlap: rectangles that only share an edge do not overlap. A
/// zero-size rectangle (a point) overlaps another only when the point lies
/// strictly inside it.
constexpr bool OverlapRect(const TRect& a, const TRect& b) {
    return a.Left < b.Right && a.Right > b.Left && a.Top < b.Bottom && a.Bottom > b.Top;
}

/// Whole pixels of a position, truncated toward zero. Positions beyond
/// +-2^30 are held there, far off any surface, so no later sum overflows;
/// a NaN gives 0.
constexpr int PixelOf(double v) {
    constexpr double Limit = 1 << 30;
    if (v >= -Limit && v <= Limit) [[likely]] {
        return static_cast<int>(v);
    }
    return v > 0 ? (1 << 30) : (v < 0 ? -(1 << 30) : 0);
}
constexpr int PixelOf(long long v) {
    constexpr long long Limit = 1 << 30;
    return static_cast<int>(v < -Limit ? -Limit : (v > Limit ? Limit : v));
}

/// Error raised by the platform layer (surface, pictures, fonts). Its text is
/// what the error box shows.
class EDXError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace dx
