// SPDX-License-Identifier: GPL-3.0-or-later
#include "game_sound.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace Games {

TGameSound* GameSound = nullptr;

namespace {

// A settings file is two short lines; anything much larger is not ours.
constexpr std::uintmax_t MaxSettingsBytes = 4096;

std::string Describe(const std::filesystem::path& File, const std::string& What) {
    return File.string() + ": " + What;
}

} // namespace

std::filesystem::path SoundSettingsPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::filesystem::path(home) / ".config";
    } else {
        return {};
    }
    return base / "pellory" / "sound.conf";
}

TSoundSettings ReadSoundSettings(const std::filesystem::path& File, std::string& Problem) {
    Problem.clear();
    TSoundSettings settings;
    struct stat st {};
    if (::stat(File.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            Problem = Describe(File, std::strerror(errno));
        }
        return settings;
    }
    if (!S_ISREG(st.st_mode)) {
        Problem = Describe(File, "not a regular file");
        return settings;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > MaxSettingsBytes) {
        Problem = Describe(File, "larger than " + std::to_string(MaxSettingsBytes) +
                                     " bytes, not a settings file");
        return settings;
    }
    std::ifstream in(File, std::ios::binary);
    if (!in) {
        Problem = Describe(File, std::strerror(errno));
        return settings;
    }
    // Bounded again while reading: the file may have grown since the look.
    std::string text(MaxSettingsBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > MaxSettingsBytes) {
        Problem = Describe(File, "larger than " + std::to_string(MaxSettingsBytes) + " bytes");
        return TSoundSettings{};
    }
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string key, value, extra;
        words >> key >> value;
        const bool oneValue = !value.empty() && !(words >> extra);
        bool understood = false;
        if (key == "mute" && oneValue && (value == "yes" || value == "no")) {
            settings.Muted = value == "yes";
            understood = true;
        } else if (key == "volume" && oneValue) {
            int v = -1;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
            if (ec == std::errc{} && end == value.data() + value.size() && v >= 0 && v <= 100) {
                settings.Volume = v;
                understood = true;
            }
        }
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
    if (ec) {
        Problem = Describe(File.parent_path(), ec.message());
        return false;
    }
    const std::filesystem::path temporary =
        File.string() + ".tmp-" + std::to_string(static_cast<long>(::getpid()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            Problem = Describe(temporary, std::strerror(errno));
            return false;
        }
        out << "# Pellory's sound settings\n"
            << "mute " << (Settings.Muted ? "yes" : "no") << "\n"
            << "volume " << Settings.Volume << "\n";
        out.flush();
        if (!out) {
            Problem = Describe(temporary, std::strerror(errno));
            out.close();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, File, ec);
    if (ec) {
        Problem = Describe(File, ec.message());
        std::filesystem::remove(temporary, ec);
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
    SetGameEventListener({});
    if (GameSound == this) {
        GameSound = nullptr;
    }
}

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
    deviceTried_ = true;
    std::array<std::span<const std::uint8_t>, pellory::sound::EffectCount> waves;
    for (std::size_t i = 0; i < waves.size(); ++i) {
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
        sound_.StopAll();
    } else {
        OpenDevice();
    }
    Keep();
}

void TGameSound::SetVolume(int Percent) {
    settings_.Volume = std::clamp(Percent, 0, 100);
    sound_.SetVolume(settings_.Volume);
    Keep();
}

void TGameSound::Keep() {
    if (file_.empty()) {
        return;
    }
    std::string problem;
    if (!WriteSoundSettings(file_, settings_, problem)) {
        Report("sound settings are not kept: " + problem);
    }
}

void TGameSound::Report(const std::string& Problem) {
    if (std::find(reported_.begin(), reported_.end(), Problem) != reported_.end()) {
        return;
    }
    reported_.push_back(Problem);
    std::fprintf(stderr, "pellory: %s\n", Problem.c_str());
}

} // namespace Games
