// SPDX-License-Identifier: GPL-3.0-or-later
// The headless game harness: a whole Pellory game made the way the program
// makes it, with no window: a private working directory holding "123.map", the
// application with its error box captured, the main window created (FormCreate
// loads the map), its surface made, and frames run through the real frame
// timer on a manual clock. Shared by the game's tests, the soak run, the
// bad-input tests and the benchmarks (target pellory_harness); needs
// SDL_VIDEODRIVER=dummy. The real program, run headless, is in
// headless_program.h; the busiest frame in burst_scene.h.
#pragma once

#include "games.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace harness {

/// One map record: end points, tile position and tile index.
using TMapRecord = MapRecord;

/// Writes these records as a map file, replacing what was there.
inline void WriteMap(const std::filesystem::path& file, const std::vector<MapRecord>& records) {
    const std::vector<std::uint8_t> bytes = EncodeMapRecords(records);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline void WriteBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

/// A fresh directory under the system's temporary folder that the process
/// works in while this object lives; removed with its content afterwards.
class TScratchDir {
public:
    explicit TScratchDir(const std::string& tag) {
        old_ = std::filesystem::current_path();
        static int counter = 0;
        path_ =
            std::filesystem::temp_directory_path() /
            ("pellory-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~TScratchDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        // A test may have taken permissions away; give them back to clean up.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(path_, ec);
    }
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

/// The game, started in the current working directory with the given random
/// source (or the program's own). Errors reach `Errors` instead of a box.
class TGameSession {
public:
    explicit TGameSession(Games::TRandomSource* random = nullptr) {
        Games::SetRandomSource(random);
        app_ = std::make_unique<dx::TApplication>();
        app_->Title = "Pellory";
        app_->ErrorBox = [this](const std::string& m) { Errors.push_back(m); };
        app_->CreateForm<Games::TForm1>(&Games::Form1);
        Form().DXTimer.SetClock(Clock);
        // What the first showing of the window does: the surface makes itself.
        app_->Guard([this] { Form().DXDraw.Initialize(); });
    }
    ~TGameSession() {
        app_.reset();
        Games::ResetModuleState();
        Games::SetRandomSource(nullptr);
    }
    TGameSession(const TGameSession&) = delete;
    TGameSession& operator=(const TGameSession&) = delete;

    Games::TForm1& Form() { return *Games::Form1; }
    /// Null only if the set-up never got as far as making the engine.
    CEngine* Engine() { return Games::GameEngine; }
    dx::TApplication& App() { return *app_; }

    /// One tick of the frame timer, 16 ms after the last, with these states
    /// held; an error it raises goes to the error box, as in the program.
    void Frame(dx::TDXInputStates held = {}) {
        Form().DXInput.InjectStates(held);
        Clock.AdvanceMs(16);
        app_->Guard([this] { Form().DXTimer.Tick(); });
        ++Frames;
    }

    std::vector<std::string> Errors;
    dx::TManualClock Clock;
    long long Frames = 0;

private:
    std::unique_ptr<dx::TApplication> app_;
};

/// Resident memory of this process in KiB, from /proc/self/statm.
inline long ResidentKiB() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) {
        return -1;
    }
    long size = 0;
    long resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) {
        resident = -1;
    }
    std::fclose(f);
    return resident < 0 ? -1 : resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace harness
