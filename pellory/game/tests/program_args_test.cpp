// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, run as the real program: --help, --version, a
// usage error, and a map named by path from another working directory (played
// headless with SDL's dummy driver saving every presented frame).
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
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

namespace fs = std::filesystem;

namespace {

struct TResult {
    int Status = -1; ///< waitpid status
    bool StillRunning = false;
    std::string Out;
    std::string Err;
    std::vector<fs::path> Frames;
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> SavedFrames(const fs::path& dir) {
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

/// Runs the program in `dir` with `args`, headless. When it is still running
/// after presenting `frames` frames it is ended with SIGTERM.
TResult RunGame(const fs::path& dir, std::vector<std::string> args, int frames = 6) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
            v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("SDL_VIDEO_DUMMY_SAVE_FRAMES=")) {
            continue;
        }
        env.push_back(v);
    }
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_VIDEO_DUMMY_SAVE_FRAMES=1");
    std::vector<char*> envp;
    for (std::string& v : env) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    args.insert(args.begin(), PELLORY_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const fs::path outFile = dir / "stdout.txt";
    const fs::path errFile = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    TResult r;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        r.Err = std::string("posix_spawn: ") + std::strerror(spawned);
        return r;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &r.Status, WNOHANG) == pid) {
            pid = -1;
            break;
        }
        if (static_cast<int>(SavedFrames(dir).size()) >= frames) {
            r.StillRunning = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &r.Status, 0);
    }
    r.Out = ReadText(outFile);
    r.Err = ReadText(errFile);
    r.Frames = SavedFrames(dir);
    return r;
}

class TScratch {
public:
    TScratch() {
        char name[] = "/tmp/pellory-args-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TScratch() {
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    fs::path Path;
};

/// Pixels that are not black below the text display in a saved frame.
int LitBelowText(const fs::path& frameFile) {
    SDL_Surface* loaded = SDL_LoadBMP(frameFile.c_str());
    if (loaded == nullptr) {
        ADD_FAILURE() << SDL_GetError();
        return -1;
    }
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int lit = 0;
    for (int y = 80; y < frame->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch);
        for (int x = 0; x < frame->w; ++x) {
            lit += (row[x] & 0xFFFFFF) != 0;
        }
    }
    SDL_FreeSurface(frame);
    return lit;
}

struct TExitCase {
    std::vector<std::string> Args;
    int Code;
    const char* Stdout; ///< text expected in stdout ("" = stdout empty)
    const char* Stderr; ///< text expected in stderr ("" = stderr empty)
};

TEST(ProgramArguments, HelpVersionAndUsageErrorsExitWithoutStartingTheGame) {
    const TExitCase cases[] = {
        {{"--help"}, 0, "Usage: pellory [MAP]", ""},
        {{"-h"}, 0, "Usage: pellory [MAP]", ""},
        {{"--version"}, 0, "pellory " PELLORY_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "unknown option '--bogus'\nUsage: pellory [MAP]"},
        {{"a.map", "b.map"}, 2, "", "only one map"},
    };
    for (const TExitCase& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        TScratch dir;
        const TResult r = RunGame(dir.Path, c.Args);
        ASSERT_TRUE(WIFEXITED(r.Status)) << r.Err;
        EXPECT_EQ(WEXITSTATUS(r.Status), c.Code);
        EXPECT_TRUE(r.Frames.empty()) << "no frame is presented";
        for (const auto& [text, got] : {std::pair{c.Stdout, r.Out}, std::pair{c.Stderr, r.Err}}) {
            if (*text == '\0') {
                EXPECT_EQ(got, "");
            } else {
                EXPECT_NE(got.find(text), std::string::npos) << got;
            }
        }
    }
}

TEST(ProgramArguments, AMapPathIsPlayedFromAnyWorkingDirectory) {
    TScratch maps;
    TScratch work;
    fs::copy_file(PELLORY_LEVEL_MAP, maps.Path / "my level.map");
    // A 123.map in the working directory must not be what is played.
    std::ofstream(work.Path / "123.map", std::ios::binary) << "";

    const TResult r = RunGame(work.Path, {(maps.Path / "my level.map").string()});
    SCOPED_TRACE(r.Err);
    EXPECT_TRUE(r.StillRunning);
    ASSERT_TRUE(WIFEXITED(r.Status));
    EXPECT_EQ(WEXITSTATUS(r.Status), 0);
    EXPECT_EQ(r.Err.find("Pellory: "), std::string::npos) << "no error box";
    ASSERT_GE(r.Frames.size(), 6u);
    EXPECT_GT(LitBelowText(r.Frames[r.Frames.size() - 2]), 10000) << "the level is drawn";
}

TEST(ProgramArguments, AMissingMapPathShowsTheGamesErrorAndTheTextDisplayAlone) {
    TScratch work;
    fs::copy_file(PELLORY_LEVEL_MAP, work.Path / "123.map");
    const TResult r = RunGame(work.Path, {"no/such.map"});
    EXPECT_TRUE(r.StillRunning);
    EXPECT_NE(r.Err.find("Pellory: File not found\n"), std::string::npos) << r.Err;
    ASSERT_GE(r.Frames.size(), 6u);
    EXPECT_EQ(LitBelowText(r.Frames[r.Frames.size() - 2]), 0);
}

} // namespace
