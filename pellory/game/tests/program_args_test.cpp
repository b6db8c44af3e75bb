// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, run as the real program: --help, --version,
// usage errors, a map named by path from another working directory, and no map
// at all in an empty one (played headless with SDL's dummy driver saving every
// presented frame).
#include "headless_program.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Runs the program in `dir` with `args`, headless. When it is still running
/// after presenting `frames` frames it is ended with SIGTERM.
headless::TRun RunGame(const fs::path& dir, std::vector<std::string> args, int frames = 6) {
    // `args` is taken by value, so putting the program's path in front as its argv[0] leaves the
    // caller's list as it was.
    args.insert(args.begin(), PELLORY_PROGRAM);
    return headless::Run(dir, dir, std::move(args), frames);
}

// A fresh directory for the life of one object. Whatever a test puts in it goes away at the end of
// the scope, so neither a map nor a key file reaches the next case.
class TScratch {
public:
    TScratch() {
        // mkdtemp writes the name it picks over the six X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char name[] = "/tmp/pellory-args-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~TScratch() {
        // With an error code, remove_all reports a failed removal here instead of throwing out of
        // the destructor. The result is ignored: a leftover directory fails no test.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    fs::path Path;
};

/// Pixels that are not black below the text display in a saved frame.
int LitBelowText(const fs::path& frameFile) {
    SDL_Surface* loaded = SDL_LoadBMP(frameFile.c_str());
    // The -1 also fails the callers' own checks, both "more than 10000" and "exactly 0", so an
    // unreadable frame can't pass for a black one.
    if (loaded == nullptr) {
        ADD_FAILURE() << SDL_GetError();
        return -1;
    }
    // One known format of 32 bits a pixel, whatever depth the file was saved in; the loop below
    // reads whole uint32_t values.
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    int lit = 0;
    // The top 80 rows are left out because the text display is there even when no level is drawn.
    for (int y = 80; y < frame->h; ++y) {
        // The pitch counts bytes and may be more than 4 * w, so the row is found on a byte pointer
        // before the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch);
        for (int x = 0; x < frame->w; ++x) {
            // The mask drops the alpha byte; without it opaque black, 0xFF000000, would count as
            // lit.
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
    // Each row checks one fragment of a stream, which is why --help comes twice. 4294967296 is
    // 2^32: cut to 32 bits it would turn into 0 and pass as a good start. Level 0 lies just below
    // the allowed range, and both the "--level N" and "--level=N" spellings are tried.
    const TExitCase cases[] = {
        {{"--help"}, 0, "Usage: pellory [--start X,Y] [--replay FILE] [--mute] [MAP]", ""},
        {{"-h"}, 0, "  --replay FILE  play the keys in FILE", ""},
        {{"--version"}, 0, "pellory " PELLORY_VERSION "\n", ""},
        {{"--bogus"}, 2, "", "pellory: unknown option '--bogus'\nUsage: pellory [--start X,Y]"},
        {{"a.map", "b.map"}, 2, "", "only one map"},
        {{"--start", "1,x", "a.map"}, 2, "", "--start wants two whole numbers"},
        {{"--start=4294967296,0"}, 2, "", "--start wants two whole numbers"},
        {{"--replay"}, 2, "", "pellory: option '--replay' needs a file\nUsage: pellory"},
        {{"--help"}, 0, "       pellory --journey [--level N [--replay FILE]] [--mute]", ""},
        {{"--journey", "a.map"}, 2, "", "--journey plays the journey's own levels"},
        {{"--level", "2"}, 2, "", "--level needs --journey"},
        {{"--journey", "--level", "0"}, 2, "", "--level wants a level number from 1 to 99"},
        {{"--journey", "--level=x"}, 2, "", "--level wants a level number from 1 to 99"},
        {{"--journey", "--replay", "k"}, 2, "", "--replay in the journey needs --level N"},
    };
    for (const TExitCase& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        TScratch dir;
        const headless::TRun r = RunGame(dir.Path, c.Args);
        // WEXITSTATUS means something only after a normal exit, so a run ended by a signal stops
        // the test here.
        ASSERT_TRUE(WIFEXITED(r.Status)) << r.Err;
        EXPECT_EQ(WEXITSTATUS(r.Status), c.Code);
        EXPECT_TRUE(r.Frames.empty()) << "no frame is presented";
        for (const auto& [text, got] : {std::pair{c.Stdout, r.Out}, std::pair{c.Stderr, r.Err}}) {
            // An empty text needs its own branch: find("") succeeds at 0 in any string, so
            // unexpected output would go unnoticed.
            if (*text == '\0') {
                EXPECT_EQ(got, "");
            } else {
                EXPECT_NE(got.find(text), std::string::npos) << got;
            }
        }
    }
}

TEST(ProgramArguments, AReplayFileThatCannotBePlayedIsAnErrorBeforeAnyWindow) {
    TScratch dir;
    const auto write = [&](const char* name, std::string bytes) {
        std::ofstream(dir.Path / name, std::ios::binary) << bytes;
        return (dir.Path / name).string();
    };
    // The byte 0x02 is itself accepted, as the bits.keys row shows by complaining first of byte 2.
    // The missing permission is thus the one thing wrong with this file.
    const std::string unreadable = write("locked.keys", "\x02");
    fs::permissions(unreadable, fs::perms::none);
    // Nothing ever writes to this pipe, so a program that simply opened it to read would hang
    // instead of reporting an error.
    const std::string fifo = (dir.Path / "pipe.keys").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct TBad {
        std::string File;
        const char* Why;
    };
    // big.keys holds 1048577 good bytes, one over the limit, so its size alone is at fault. In
    // text.keys the first letter, 'r', is already the bad byte 0x72.
    const TBad cases[] = {
        {(dir.Path / "missing.keys").string(), "No such file or directory"},
        {dir.Path.string(), "is a directory"},
        {fifo, "not a regular file"},
        {write("big.keys", std::string((1u << 20) + 1, '\x02')), "more than 1048576 bytes"},
        {write("bits.keys", std::string("\x02\x06\x0a", 3)), "byte 2 is 0x0a, not keys"},
        {write("text.keys", "right\n"), "byte 0 is 0x72"},
        {unreadable, "Permission denied"},
    };
    for (const TBad& c : cases) {
        SCOPED_TRACE(c.File);
        if (c.File == unreadable && ::geteuid() == 0) {
            continue; // root reads it anyway
        }
        // The map is a playable one, which leaves the replay file as the only cause of an error.
        const headless::TRun r = RunGame(dir.Path, {"--replay", c.File, PELLORY_LEVEL_MAP});
        ASSERT_TRUE(WIFEXITED(r.Status)) << r.Err;
        EXPECT_EQ(WEXITSTATUS(r.Status), 2);
        EXPECT_TRUE(r.Frames.empty()) << "no frame is presented";
        EXPECT_EQ(r.Out, "");
        // Found at 0, not merely found: nothing may be printed ahead of this message.
        EXPECT_EQ(r.Err.find("pellory: cannot replay " + c.File + ": "), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Why), std::string::npos) << r.Err;
    }
}

TEST(ProgramArguments, AReplayOfTheLargestSizeIsPlayedAndTheGameRunsOn) {
    TScratch dir;
    const fs::path keys = dir.Path / "way.keys";
    // Exactly 1048576 bytes, the most that is accepted; one more is refused in the test above. The
    // run ends after about six frames, long before the keys do.
    std::ofstream(keys, std::ios::binary) << std::string(1u << 20, '\x06');
    const headless::TRun r = RunGame(dir.Path, {"--replay", keys.string(), PELLORY_LEVEL_MAP});
    SCOPED_TRACE(r.Err);
    EXPECT_TRUE(r.StillRunning);
    EXPECT_EQ(r.Err, "");
    // This has to be an ASSERT: with fewer than two frames, size() - 2 below would wrap round or
    // have nothing to index. With six, the frame looked at is number 4, the last but one.
    ASSERT_GE(r.Frames.size(), 6u);
    EXPECT_GT(LitBelowText(r.Frames[r.Frames.size() - 2]), 10000) << "the level is drawn";
}

TEST(ProgramArguments, AMapPathIsPlayedFromAnyWorkingDirectory) {
    TScratch maps;
    TScratch work;
    // The space in the name checks that the path survives as a single argument.
    fs::copy_file(PELLORY_LEVEL_MAP, maps.Path / "my level.map");
    // A 123.map in the working directory must not be what is played.
    std::ofstream(work.Path / "123.map", std::ios::binary) << "";

    const headless::TRun r = RunGame(work.Path, {(maps.Path / "my level.map").string()});
    SCOPED_TRACE(r.Err);
    EXPECT_TRUE(r.StillRunning);
    // The run is ended with SIGTERM, yet must count as a normal exit with code 0: the program has
    // to turn the signal into an orderly quit, not die of it.
    ASSERT_TRUE(WIFEXITED(r.Status));
    EXPECT_EQ(WEXITSTATUS(r.Status), 0);
    EXPECT_EQ(r.Err.find("Pellory: "), std::string::npos) << "no error box";
    ASSERT_GE(r.Frames.size(), 6u);
    EXPECT_GT(LitBelowText(r.Frames[r.Frames.size() - 2]), 10000) << "the level is drawn";
}

TEST(ProgramArguments, WithoutAMapAnEmptyWorkingDirectoryPlaysTheLevelBesideTheProgram) {
    // The build tree's program, like an installed one, finds its own level.
    TScratch work;
    const headless::TRun r = RunGame(work.Path, {});
    SCOPED_TRACE(r.Err);
    EXPECT_TRUE(r.StillRunning);
    ASSERT_TRUE(WIFEXITED(r.Status));
    EXPECT_EQ(WEXITSTATUS(r.Status), 0);
    EXPECT_EQ(r.Err, "") << "no error box, nothing on stderr";
    ASSERT_GE(r.Frames.size(), 6u);
    EXPECT_GT(LitBelowText(r.Frames[r.Frames.size() - 2]), 10000) << "the level is drawn";
}

TEST(ProgramArguments, AMissingMapPathShowsTheGamesErrorAndTheTextDisplayAlone) {
    TScratch work;
    // A playable 123.map as a decoy: falling back to it would draw a level, and the count of lit
    // pixels at the end would not be 0.
    fs::copy_file(PELLORY_LEVEL_MAP, work.Path / "123.map");
    const headless::TRun r = RunGame(work.Path, {"no/such.map"});
    // The error doesn't end the program; it goes on presenting frames with the text display and no
    // level.
    EXPECT_TRUE(r.StillRunning);
    EXPECT_NE(r.Err.find("Pellory: File not found\n"), std::string::npos) << r.Err;
    // Which file it was goes to stderr, as an absolute path.
    EXPECT_NE(r.Err.find("pellory: cannot play the map " + (work.Path / "no/such.map").string() +
                         ": File not found\n"),
              std::string::npos)
        << r.Err;
    ASSERT_GE(r.Frames.size(), 6u);
    EXPECT_EQ(LitBelowText(r.Frames[r.Frames.size() - 2]), 0);
}

} // namespace
