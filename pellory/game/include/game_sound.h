// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound effects: which event plays which effect, muting and the
// effects' volume, and where those two settings are kept.
//
// The sound listens to the game's events (game_events.h), so it changes
// nothing in the frame: a game without it, or muted, plays exactly the same.
#pragma once

#include "dxsound.h"
#include "game_events.h"
#include "pellory_sounds.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Games {

/// What the player chose, kept between runs.
struct TSoundSettings {
    bool Muted = false;
    int Volume = 100; ///< effects' loudness, 0..100
    bool operator==(const TSoundSettings&) const = default;
};

/// $XDG_CONFIG_HOME/pellory/sound.conf (~/.config/... when XDG_CONFIG_HOME
/// is unset or not absolute); empty when there is no home to put it in.
std::filesystem::path SoundSettingsPath();

/// The settings in File. A missing file gives the defaults with no word; an
/// unreadable, oversized, non-regular or malformed one gives the defaults (or
/// what of it could be read) and the reason in Problem.
TSoundSettings ReadSoundSettings(const std::filesystem::path& File, std::string& Problem);
/// Writes Settings to File whole or not at all (a temporary file beside it,
/// then renamed over it), making its folder. False with the reason in Problem.
bool WriteSoundSettings(const std::filesystem::path& File, const TSoundSettings& Settings,
                        std::string& Problem);

/// The effect an event plays.
pellory::sound::Effect EffectOf(TGameEvent Event);

/// The sounds of one run of the game: opens the audio device (unless muted),
/// plays an effect for each event from the frame in which it is raised, and
/// keeps the settings. Problems (no device, a bad settings file, one that
/// cannot be written) are reported once each on the terminal, and the game
/// plays on.
class TGameSound {
public:
    /// Settings come from SettingsFile (none: defaults, nothing kept).
    /// MuteThisRun (pellory --mute) silences this run without changing what
    /// is kept.
    TGameSound(std::filesystem::path SettingsFile, bool MuteThisRun);
    ~TGameSound();
    TGameSound(const TGameSound&) = delete;
    TGameSound& operator=(const TGameSound&) = delete;

    /// Listens to the game's events, and opens the device when not muted.
    void Start();

    bool Muted() const { return settings_.Muted || muteThisRun_; }
    /// M: mutes or unmutes, and keeps the choice.
    void ToggleMute();
    int Volume() const { return settings_.Volume; }
    /// The effects' volume (0..100), kept.
    void SetVolume(int Percent);
    /// Whether the audio device is open (false when muted from the start or
    /// when none can be opened).
    bool Audible() const { return sound_.IsOpen() && !Muted(); }

    /// One played effect, for tests: which, in which frame (counted by
    /// NextFrame), and where in the device's output.
    struct TPlayed {
        pellory::sound::Effect Effect;
        std::uint64_t Frame;
        std::uint64_t MixedAt; ///< the device's mixed samples when it started
    };
    const std::vector<TPlayed>& Played() const { return played_; }
    /// Counts a frame, so Played() can say when an effect started.
    void NextFrame() { ++frame_; }

    const dx::TDXSound& Sound() const { return sound_; }

    /// Reports a problem on the terminal once.
    void Report(const std::string& Problem);

private:
    void Hear(TGameEvent Event);
    bool OpenDevice();
    void Keep();

    std::filesystem::path file_;
    TSoundSettings settings_;
    bool muteThisRun_ = false;
    bool deviceTried_ = false;
    dx::TDXSound sound_;
    std::vector<TPlayed> played_;
    std::uint64_t frame_ = 0;
    std::vector<std::string> reported_;
};

/// The run's sound, when the program made one (tests may not).
extern TGameSound* GameSound;

} // namespace Games
