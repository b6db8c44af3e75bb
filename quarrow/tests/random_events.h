// SPDX-License-Identifier: GPL-3.0-or-later
// Random mouse input for the soak runs: where a press or release lands and
// with which button. Shared by the run against the rules and the run through
// the window, so both explore the same spread of positions.
#pragma once

#include "puzzle_window.h"

#include <Qt>
#include <random>

/// A window pixel on one axis (size is the window's width or height): mostly
/// on the board, often in a margin, sometimes just outside the window or
/// `far` pixels off it.
inline int RandomPixel(std::mt19937& rng, int size, int far) {
    switch (rng() % 10) {
    case 0: // the margin before the board
        return static_cast<int>(rng() % quarrow::BoardMargin);
    case 1: // the margin after it
        return size - quarrow::BoardMargin + static_cast<int>(rng() % quarrow::BoardMargin);
    case 2: // just outside the window
        return rng() % 2 == 0 ? -1 - static_cast<int>(rng() % 200)
                              : size + static_cast<int>(rng() % 200);
    case 3: // far off
        return rng() % 2 == 0 ? -far : far;
    default:
        return quarrow::BoardMargin + static_cast<int>(rng() % (size - 2 * quarrow::BoardMargin));
    }
}

/// Mostly the left button; now and then the right or the middle one.
inline Qt::MouseButton RandomButton(std::mt19937& rng) {
    switch (rng() % 12) {
    case 0:
        return Qt::RightButton;
    case 1:
        return Qt::MiddleButton;
    default:
        return Qt::LeftButton;
    }
}
