// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real pellory program headless: SDL's dummy video driver saving
// every presented frame as a BMP in the working directory, no display. Used
// by the tests that must see the whole program (its arguments, its start on
// bad maps), not the game's library.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace headless {

namespace fs = std::filesystem;

struct TRun {
    int Status = -1;           ///< waitpid status
    bool StillRunning = false; ///< alive when the frames had been seen
    std::string Out;
    std::string Err;
    std::vector<fs::path> Frames; ///< saved frames, in order
};

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The frames SDL's dummy driver has saved in `dir`, in order.
inline std::vector<fs::path> SavedFrames(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().filename().string().starts_with("SDL_window")) {
            out.push_back(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Starts `argv` in `dir` with the display taken away, waits until it ends or
/// has presented `frames` frames, then ends it with SIGTERM (SIGKILL if that
/// does not end it within 30 s). Standard output and error are collected
/// through files in `logDir`.
inline TRun Run(const fs::path& dir, const fs::path& logDir, std::vector<std::string> argv,
                int frames) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        // No display: the error box then goes to stderr, and no window appears anywhere.
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
            v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("SDL_VIDEO_DUMMY_SAVE_FRAMES=")) {
            continue;
        }
        env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("SDL_VIDEO_DUMMY_SAVE_FRAMES=1");
    std::vector<char*> envp;
    for (std::string& v : env) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (std::string& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);

    const fs::path outFile = logDir / "stdout.txt";
    const fs::path errFile = logDir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    TRun run;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.Err = std::string("posix_spawn: ") + std::strerror(spawned);
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &run.Status, WNOHANG) == pid) {
            pid = -1; // ended on its own: an exit, or a crash
            break;
        }
        if (static_cast<int>(SavedFrames(dir).size()) >= frames) {
            run.StillRunning = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM); // SDL turns it into a quit event: the loop ends
        const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(pid, &run.Status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > stop) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &run.Status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    run.Out = ReadText(outFile);
    run.Err = ReadText(errFile);
    run.Frames = SavedFrames(dir);
    return run;
}

} // namespace headless
