// SPDX-License-Identifier: GPL-3.0-or-later
// Sound effects on SDL_mixer: a set of short sounds loaded from memory,
// several playing at once, started the moment they are asked for.
//
// The original design had no sound; this is the platform's thin part for it.
// Nothing here may stop the game: when no audio device can be opened the
// set stays closed, every Play does nothing and Error() says why.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace dx {

class TDXSound {
public:
    /// Sounds that may play at the same time; a further one takes the place
    /// of the oldest.
    static constexpr int Voices = 8;

    TDXSound() = default;
    ~TDXSound();
    TDXSound(const TDXSound&) = delete;
    TDXSound& operator=(const TDXSound&) = delete;

    /// Opens the audio device (mono, 16 bits, at Rate samples a second) and
    /// loads each of Waves, WAV files in memory, as sound number i. Returns
    /// false, with the reason in Error(), when the device cannot be opened or
    /// a sound cannot be read; the set is then closed.
    bool Open(int Rate, std::span<const std::span<const std::uint8_t>> Waves);
    /// Stops every sound and closes the device.
    void Close();
    bool IsOpen() const { return open_; }
    const std::string& Error() const { return error_; }

    /// Starts sound Index now, on a free voice (or the oldest one's).
    /// Nothing happens while closed or for an index out of range.
    void Play(int Index);
    /// Stops every sound that is playing.
    void StopAll();
    /// The loudness of every sound, 0 (silent) to 100 (as made).
    void SetVolume(int Percent);
    int Volume() const { return volume_; }
    /// Samples mixed since the device opened: a sound started now begins at
    /// about this sample of what the device plays (for tests that hear it).
    std::uint64_t MixedSamples() const { return mixed_.load(); }

private:
    bool open_ = false;
    bool audioInit_ = false;
    int volume_ = 100;
    std::string error_;
    std::vector<Mix_Chunk*> chunks_;
    std::atomic<std::uint64_t> mixed_{0};
};

} // namespace dx
