// SPDX-License-Identifier: GPL-3.0-or-later
#include "game_sound.h"

#include "user_folders.h"
#include "whole_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <sstream>
#include <system_error>
#include <utility>

namespace Games {

// Turns game events into sound effects and keeps the mute and volume settings between runs. The
// constructor reads the settings file; Start then registers the object as the event listener, so
// raised events reach Hear, which maps them to effects and plays them. The device is opened at
// Start, or by ToggleMute if the run began muted, and is tried once. A change of mute or volume is
// written to the file at once. Trouble with the file or the device is printed to stderr and the
// game plays on.
TGameSound* GameSound = nullptr;

namespace {

// A settings file is two short lines; anything much larger is not ours.
constexpr std::size_t MaxSettingsBytes = 4096;

std::string Describe(const std::filesystem::path& File, const std::string& What) {
    return File.string() + ": " + What;
}

} // namespace

std::filesystem::path SoundSettingsPath() {
    const std::filesystem::path folder = pellory::UserFolder(pellory::UserFiles::Config, "pellory");
    // An empty folder is passed on as an empty path, which turns saving off; joining the name to
    // it would give a file in the working directory.
    return folder.empty() ? folder : folder / "sound.conf";
}

TSoundSettings ReadSoundSettings(const std::filesystem::path& File, std::string& Problem) {
    Problem.clear();
    TSoundSettings settings;
    // A pipe or a device is never read, and no more than a settings file
    // can hold.
    const pellory::WholeFile file =
        pellory::ReadWholeFile(File.string(), MaxSettingsBytes, pellory::FileKinds::RegularOnly);
    if (!file.Kind.empty()) {
        Problem = Describe(File, "it is " + file.Kind + ", not a regular file");
        return settings;
    }
    if (file.Error != 0) {
        // A file that does not exist yet is no problem: the defaults are returned and Problem
        // stays empty.
        if (file.Error != ENOENT) {
            Problem = Describe(File, std::strerror(file.Error));
        }
        return settings;
    }
    if (file.Bytes.size() > MaxSettingsBytes) {
        Problem = Describe(File, "larger than " + std::to_string(MaxSettingsBytes) +
                                     " bytes, not a settings file");
        return settings;
    }
    const std::string text(file.Bytes.begin(), file.Bytes.end());
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Only a "#" in the first column starts a comment, and a line of blanks alone is not
        // empty, so it counts as not understood.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string key, value, extra;
        words >> key >> value;
        // Exactly one value may follow the key: "volume 50 60" is refused because a third word can
        // be read.
        const bool oneValue = !value.empty() && !(words >> extra);
        bool understood = false;
        if (key == "mute" && oneValue && (value == "yes" || value == "no")) {
            settings.Muted = value == "yes";
            understood = true;
        } else if (key == "volume" && oneValue) {
            int v = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            // The number must use up the whole word, so "80%" fails as parsing stops at the
            // percent sign, and "101" fails the range.
            if (ec == std::errc{} && end == value.data() + value.size() && v >= 0 && v <= 100) {
                settings.Volume = v;
                understood = true;
            }
        }
        // Only the first bad line is described; reading goes on, so good lines after it still
        // count, and a repeated key takes its last good value.
        if (!understood && Problem.empty()) {
            Problem = Describe(File, "line " + std::to_string(number) +
                                         " is not understood (expected \"mute yes|no\" or "
                                         "\"volume 0..100\"): " +
                                         line.substr(0, 80));
        }
    }
    return settings;
}

bool WriteSoundSettings(const std::filesystem::path& File, const TSoundSettings& Settings,
                        std::string& Problem) {
    Problem.clear();
    std::error_code ec;
    std::filesystem::create_directories(File.parent_path(), ec);
    // The return value is no use here, since it is false for a folder that already exists; only
    // the error code tells a failure.
    if (ec) {
        Problem = Describe(File.parent_path(), ec.message());
        return false;
    }
    const std::string text = std::string("# Pellory's sound settings\n") + "mute " +
                             (Settings.Muted ? "yes" : "no") + "\n" + "volume " +
                             std::to_string(Settings.Volume) + "\n";
    const pellory::WriteFailure failure = pellory::WriteWholeFile(
        File.string(), std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (failure.Code != 0) {
        Problem = failure.Detail;
        return false;
    }
    return true;
}

pellory::sound::Effect EffectOf(TGameEvent Event) {
    using pellory::sound::Effect;
    switch (Event) {
    case TGameEvent::Jump:
        return Effect::Jump;
    case TGameEvent::Land:
        return Effect::Land;
    case TGameEvent::Burst:
        return Effect::Burst;
    case TGameEvent::Board:
        return Effect::Board;
    case TGameEvent::CheckpointLit:
        return Effect::Checkpoint;
    case TGameEvent::FellOut:
        return Effect::FellOut;
    case TGameEvent::ExitReached:
        return Effect::Exit;
    case TGameEvent::MenuMove:
        return Effect::MenuMove;
    case TGameEvent::MenuChoose:
        return Effect::MenuChoose;
    }
    // Reached only by a value outside the cases above.
    return Effect::Jump;
}

TGameSound::TGameSound(std::filesystem::path SettingsFile, bool MuteThisRun)
    : file_(std::move(SettingsFile)), muteThisRun_(MuteThisRun) {
    if (!file_.empty()) {
        std::string problem;
        settings_ = ReadSoundSettings(file_, problem);
        if (!problem.empty()) {
            Report("sound settings: " + problem + "; using the defaults");
        }
    }
    sound_.SetVolume(settings_.Volume);
}

TGameSound::~TGameSound() {
    // The listener holds a pointer to this object, so it is taken out before the members it uses
    // are destroyed.
    SetGameEventListener({});
    if (GameSound == this) {
        GameSound = nullptr;
    }
}

// Listens even while muted, so that a later ToggleMute needs only to open the device for events to
// be heard.
void TGameSound::Start() {
    SetGameEventListener([this](TGameEvent Event) { Hear(Event); });
    if (!Muted()) {
        OpenDevice();
    }
}

bool TGameSound::OpenDevice() {
    if (sound_.IsOpen()) {
        return true;
    }
    if (deviceTried_) {
        // A device that did not open once is not asked again in this run.
        return false;
    }
    // Set before the attempt, so a failed one counts as well.
    deviceTried_ = true;
    std::array<std::span<const std::uint8_t>, pellory::sound::EffectCount> waves;
    for (std::size_t i = 0; i < waves.size(); ++i) {
        // Hear plays an effect by its enum value, so EffectTable has to list the effects in that
        // order.
        waves[i] = pellory::sound::EffectWave(pellory::sound::EffectTable[i].Which);
    }
    if (!sound_.Open(pellory::sound::SampleRate, waves)) {
        Report("playing without sound: " + sound_.Error());
        return false;
    }
    return true;
}

void TGameSound::Hear(TGameEvent Event) {
    if (Muted()) {
        return;
    }
    const pellory::sound::Effect effect = EffectOf(Event);
    // Noted before playing and whether or not a device is open, with the frame and the count of
    // samples mixed so far.
    played_.push_back({effect, frame_, sound_.MixedSamples()});
    sound_.Play(static_cast<int>(effect));
}

void TGameSound::ToggleMute() {
    if (muteThisRun_) {
        // Unmuting a run started with --mute unmutes it; what is kept stays.
        muteThisRun_ = false;
        settings_.Muted = false;
    } else {
        settings_.Muted = !settings_.Muted;
    }
    if (Muted()) {
        // Hear only holds back new effects, so those already sounding are stopped here.
        sound_.StopAll();
    } else {
        OpenDevice();
    }
    Keep();
}

void TGameSound::SetVolume(int Percent) {
    // Out of range values are pulled to the nearest end, 130 to 100 and -5 to 0, so the file
    // written is one ReadSoundSettings accepts.
    settings_.Volume = std::clamp(Percent, 0, 100);
    sound_.SetVolume(settings_.Volume);
    Keep();
}

void TGameSound::Keep() {
    if (file_.empty()) {
        return;
    }
    std::string problem;
    // A failed write leaves the new setting in force for this run.
    if (!WriteSoundSettings(file_, settings_, problem)) {
        Report("sound settings are not kept: " + problem);
    }
}

void TGameSound::Report(const std::string& Problem) {
    // The same text is printed once per object, otherwise an unwritable file would repeat its
    // message at every change.
    if (std::find(reported_.begin(), reported_.end(), Problem) != reported_.end()) {
        return;
    }
    reported_.push_back(Problem);
    std::fprintf(stderr, "pellory: %s\n", Problem.c_str());
}

} // namespace Games
