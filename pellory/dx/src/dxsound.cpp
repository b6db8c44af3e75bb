// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxsound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>

namespace dx {

namespace {
// Counted after each mixed buffer, on the mixing thread.
void CountMixed(void* Counter, Uint8*, int Bytes) {
    static_cast<std::atomic<std::uint64_t>*>(Counter)->fetch_add(static_cast<std::uint64_t>(Bytes) /
                                                                 2);
}

// Small enough that a sound starts within about a frame of being asked for
// (512 samples at 22,050 a second is 23 ms), large enough not to stutter on
// a loaded machine.
constexpr int ChunkSamples = 512;
} // namespace

TDXSound::~TDXSound() {
    Close();
}

bool TDXSound::Open(int Rate, std::span<const std::span<const std::uint8_t>> Waves) {
    Close();
    error_.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("the audio system does not start: ") + SDL_GetError();
        return false;
    }
    audioInit_ = true;
    // No changes allowed: SDL converts to whatever the device takes, so the
    // mix is always in the sounds' own format.
    if (Mix_OpenAudioDevice(Rate, AUDIO_S16SYS, 1, ChunkSamples, nullptr, 0) != 0) {
        error_ = std::string("no audio device can be opened: ") + Mix_GetError();
        Close();
        return false;
    }
    open_ = true;
    mixed_.store(0);
    Mix_SetPostMix(CountMixed, &mixed_);
    Mix_AllocateChannels(Voices);
    for (const auto& wave : Waves) {
        SDL_RWops* rw = SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size()));
        // Closed here, not by the loader: on some errors it leaves it open.
        Mix_Chunk* chunk = rw != nullptr ? Mix_LoadWAV_RW(rw, 0) : nullptr;
        if (rw != nullptr) {
            SDL_RWclose(rw);
        }
        if (chunk == nullptr) {
            error_ = std::string("a sound cannot be read: ") + Mix_GetError();
            Close();
            return false;
        }
        chunks_.push_back(chunk);
    }
    SetVolume(volume_);
    return true;
}

void TDXSound::Close() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        for (Mix_Chunk* chunk : chunks_) {
            Mix_FreeChunk(chunk);
        }
        chunks_.clear();
        Mix_CloseAudio();
        open_ = false;
    }
    if (audioInit_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInit_ = false;
        // The last user of SDL ends it, as the application does.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
}

void TDXSound::Play(int Index) {
    if (!open_ || Index < 0 || Index >= static_cast<int>(chunks_.size())) {
        return;
    }
    if (Mix_PlayChannel(-1, chunks_[static_cast<std::size_t>(Index)], 0) < 0) {
        // Every voice busy: the one playing longest gives way.
        const int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            Mix_PlayChannel(oldest, chunks_[static_cast<std::size_t>(Index)], 0);
        }
    }
}

void TDXSound::StopAll() {
    if (open_) {
        Mix_HaltChannel(-1);
    }
}

void TDXSound::SetVolume(int Percent) {
    volume_ = std::clamp(Percent, 0, 100);
    if (open_) {
        Mix_Volume(-1, (volume_ * MIX_MAX_VOLUME + 50) / 100);
    }
}

} // namespace dx
