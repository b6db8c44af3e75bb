// SPDX-License-Identifier: GPL-3.0-or-later
// One frame of the game's walker, written once: the keys held in a frame (and
// their byte, as a replay file and a reach route hold them) and the engine's
// calls of the player's move in the game's order. The player, the reach
// search, the fuzzer, the benchmarks and the tests all step through here, so
// none of them can drift from what the game does.
#pragma once

#include "engine.h"
#include "game_constants.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pellory {

/// The keys held during one frame: left, right and jump. As a byte (one a
/// frame in a replay file) 1 is left, 2 right and 4 jump; no other bit is a
/// key.
class FrameKeys {
public:
    static constexpr std::uint8_t LeftBit = 1;
    static constexpr std::uint8_t RightBit = 2;
    static constexpr std::uint8_t JumpBit = 4;
    static constexpr std::uint8_t AllBits = LeftBit | RightBit | JumpBit;

    constexpr FrameKeys() = default;
    constexpr FrameKeys(bool Left, bool Right, bool Jump)
        : Bits_(static_cast<std::uint8_t>((Left ? LeftBit : 0) | (Right ? RightBit : 0) |
                                          (Jump ? JumpBit : 0))) {}

    /// The keys a byte stands for; nothing when it has a bit beyond the three.
    static constexpr std::optional<FrameKeys> FromByte(std::uint8_t Byte) {
        if ((Byte & ~AllBits) != 0) {
            return std::nullopt;
        }
        FrameKeys k;
        k.Bits_ = Byte;
        return k;
    }
    constexpr std::uint8_t Byte() const { return Bits_; }

    constexpr bool Left() const { return (Bits_ & LeftBit) != 0; }
    constexpr bool Right() const { return (Bits_ & RightBit) != 0; }
    constexpr bool Jump() const { return (Bits_ & JumpBit) != 0; }
    constexpr bool Any() const { return Bits_ != 0; }
    /// Left and right swapped: the way back.
    constexpr FrameKeys Turned() const { return {Right(), Left(), Jump()}; }

    /// The keys of both held together.
    friend constexpr FrameKeys operator|(FrameKeys A, FrameKeys B) {
        return {A.Left() || B.Left(), A.Right() || B.Right(), A.Jump() || B.Jump()};
    }
    friend constexpr bool operator==(FrameKeys, FrameKeys) = default;

private:
    std::uint8_t Bits_ = 0;
};
static_assert(sizeof(FrameKeys) == 1, "a frame's keys are one byte, as in a replay file");

inline constexpr FrameKeys NoKeys{};
inline constexpr FrameKeys LeftKey{true, false, false};
inline constexpr FrameKeys RightKey{false, true, false};
inline constexpr FrameKeys JumpKey{false, false, true};
// The replay files written so far hold these bytes.
static_assert(LeftKey.Byte() == 1 && RightKey.Byte() == 2 && JumpKey.Byte() == 4);
static_assert((LeftKey | JumpKey).Turned() == FrameKeys::FromByte(6));
static_assert(!FrameKeys::FromByte(8) && !FrameKeys::FromByte(0x72));

/// What the bits of a frame's byte mean, for messages about a bad byte.
inline constexpr const char* FrameKeysByteMeaning = "1 left, 2 right, 4 jump";

/// Frames' keys as bytes, one a frame.
inline std::vector<std::uint8_t> EncodeFrameKeys(std::span<const FrameKeys> Keys) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(Keys.size());
    for (const FrameKeys k : Keys) {
        bytes.push_back(k.Byte());
    }
    return bytes;
}

/// Bytes read as frames' keys: all of them, or none and the position of the
/// first byte that is no frame's keys.
struct DecodedFrameKeys {
    std::vector<FrameKeys> Keys;
    std::optional<std::size_t> BadByte;
};
inline DecodedFrameKeys DecodeFrameKeys(std::span<const std::uint8_t> Bytes) {
    DecodedFrameKeys d;
    d.Keys.reserve(Bytes.size());
    for (std::size_t i = 0; i < Bytes.size(); ++i) {
        const std::optional<FrameKeys> k = FrameKeys::FromByte(Bytes[i]);
        if (!k) {
            d.Keys.clear();
            d.BadByte = i;
            return d;
        }
        d.Keys.push_back(*k);
    }
    return d;
}

/// Sets the key flags the engine's next Step reads, as the player's move does
/// at the end of a frame from the keys held in it.
inline void HoldKeys(CEngine& Engine, FrameKeys Keys) {
    Engine.LeftKey = Keys.Left();
    Engine.RightKey = Keys.Right();
    Engine.JumpKey = Keys.Jump();
}

/// The engine's part of one frame of the player's move: the platforms move,
/// the walker steps with the key flags set the frame before (input reaches
/// the walker's motion one frame after it is read), the flags are cleared and
/// the view follows the walker; its corner goes to CamX, CamY.
inline void StepFrame(CEngine& Engine, std::int32_t& CamX, std::int32_t& CamY) {
    Engine.MoveMovers();
    Engine.ProbeOffset = WallProbeHeight;
    Engine.Step();
    Engine.ResetInput();
    Engine.UpdateCamera(CamX, CamY);
}

/// One frame with Keys as the flags the previous frame left: HoldKeys, then
/// StepFrame.
inline void StepFrame(CEngine& Engine, FrameKeys Keys, std::int32_t& CamX, std::int32_t& CamY) {
    HoldKeys(Engine, Keys);
    StepFrame(Engine, CamX, CamY);
}

} // namespace pellory
