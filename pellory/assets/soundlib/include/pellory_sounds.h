// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects: which there are, the file each is kept in and its
// bytes, embedded in the program as the pictures are. The files are the
// committed output of the sound generator (pellory/assets/gen/soundgen.cpp):
// 16-bit mono PCM at SampleRate, in WAV form.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pellory::sound {

/// Samples a second of every effect.
inline constexpr int SampleRate = 22050;

enum class Effect : std::uint8_t {
    Jump,
    Land,
    Burst,
    Board,
    Checkpoint,
    FellOut,
    Exit,
    MenuMove,
    MenuChoose,
};

struct EffectFile {
    Effect Which;
    std::string_view File;
};

/// Every effect with its file, in the order of Effect.
inline constexpr std::array<EffectFile, 9> EffectTable{{
    {Effect::Jump, "jump.wav"},
    {Effect::Land, "land.wav"},
    {Effect::Burst, "burst.wav"},
    {Effect::Board, "board.wav"},
    {Effect::Checkpoint, "checkpoint.wav"},
    {Effect::FellOut, "fellout.wav"},
    {Effect::Exit, "exit.wav"},
    {Effect::MenuMove, "menumove.wav"},
    {Effect::MenuChoose, "menuchoose.wav"},
}};

inline constexpr std::size_t EffectCount = EffectTable.size();

static_assert([] {
    for (std::size_t i = 0; i < EffectTable.size(); ++i) {
        if (static_cast<std::size_t>(EffectTable[i].Which) != i) {
            return false;
        }
    }
    return true;
}());

/// The embedded WAV file of an effect.
std::span<const std::uint8_t> EffectWave(Effect Which);

} // namespace pellory::sound
