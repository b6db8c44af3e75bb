// SPDX-License-Identifier: GPL-3.0-or-later
// Small levels built in code, and ticks driven in the game's calling order.
#pragma once

#include "engine.h"
#include "game_frame.h"
#include "game_setup.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace test {

struct Seg {
    int32_t X1, Y1, X2, Y2;
};

/// Adds the segments, in order, to a line set.
template <typename Segs> void AddSegs(CLines& set, const Segs& segs) {
    for (const Seg& s : segs) {
        set.AddLine(CPoint{s.X1, s.Y1}, CPoint{s.X2, s.Y2});
    }
}
inline void AddSegs(CLines& set, std::initializer_list<Seg> segs) {
    AddSegs<std::initializer_list<Seg>>(set, segs);
}

/// Keys held at the end of the previous frame, consumed by the next Step.
using Keys = pellory::FrameKeys;
inline constexpr Keys None = pellory::NoKeys;
inline constexpr Keys Left = pellory::LeftKey;
inline constexpr Keys Right = pellory::RightKey;
inline constexpr Keys Up = pellory::JumpKey;
inline constexpr Keys RightUp = Right | Up;
inline constexpr Keys LeftRight = Left | Right;

/// An engine set up the way the game sets it up (`pellory::ConfigureEngine`),
/// the walker at the game's start unless told otherwise. Levels this small
/// hold no platform lines, so no mover is registered.
class Game {
public:
    explicit Game(std::initializer_list<Seg> segs, int32_t x = pellory::StartX,
                  int32_t y = pellory::StartY) {
        AddSegs(*E, segs);
        E->WalkerX = x;
        E->WalkerY = y;
        pellory::ConfigureEngine(*E);
    }

    /// One frame of the player's move. The flags the game sets at the end of
    /// a frame are set here at the start of the next one, which is the same
    /// thing: Step is the first to read them.
    void Tick(Keys k = None) { pellory::StepFrame(*E, k, CamX, CamY); }

    void Ticks(int n, Keys k = None) {
        for (int i = 0; i < n; ++i) {
            Tick(k);
        }
    }

    /// Ticks (at most `limit`) until the walker stands on a line.
    int TicksUntilOnGround(int limit = 1000, Keys k = None) {
        for (int i = 1; i <= limit; ++i) {
            Tick(k);
            if (E->OnGround) {
                return i;
            }
        }
        return -1;
    }

    std::unique_ptr<CEngine> E = std::make_unique<CEngine>();
    int32_t CamX = 0;
    int32_t CamY = 0;
};

} // namespace test
