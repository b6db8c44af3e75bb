// SPDX-License-Identifier: GPL-3.0-or-later
// Bad "123.map" files against the whole game: missing, empty, truncated,
// oversized, a directory, unreadable, read-only, hostile tile indices and
// coordinates at the ends of the plane. Each case runs twice:
//  - in this process, the game made as the program makes it (error box
//    captured): the set-up's error, the lines kept, then frames with random
//    held keys and the walker put at the plane's corners;
//  - the real program, headless in a scratch directory, with SDL's dummy
//    driver saving every presented frame there: it must show the error on
//    stderr (where the error box goes without a display), keep presenting
//    frames with the text display, and end cleanly on SIGTERM.
// Either way the map is never written: same bytes, same modification time.
#include "game_harness.h"
#include "headless_program.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using harness::TMapRecord;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes ShippedMap() {
    return ReadBytes(PELLORY_LEVEL_MAP);
}

void SetField(Bytes& map, std::size_t record, int field, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b) {
        map[record * 28 + static_cast<std::size_t>(field) * 4 + static_cast<std::size_t>(b)] =
            static_cast<std::uint8_t>(u >> (8 * b));
    }
}

constexpr int TileIndexField = 6;

/// What a file in the map's place looked like: to show that nothing wrote it.
struct TFileState {
    bool Exists = false;
    bool Regular = false;
    timespec Modified{};
    Bytes Content;
    bool operator==(const TFileState& o) const {
        return Exists == o.Exists && Regular == o.Regular && Modified.tv_sec == o.Modified.tv_sec &&
               Modified.tv_nsec == o.Modified.tv_nsec && Content == o.Content;
    }
};

TFileState StateOf(const fs::path& p) {
    TFileState s;
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) {
        return s;
    }
    s.Exists = true;
    s.Regular = S_ISREG(st.st_mode);
    s.Modified = st.st_mtim;
    if (s.Regular) {
        // Read with the permissions put back for a moment, as the owner: an
        // unreadable map is compared too.
        const mode_t mode = st.st_mode & 07777;
        ::chmod(p.c_str(), mode | S_IRUSR);
        s.Content = ReadBytes(p);
        ::chmod(p.c_str(), mode);
        ::lstat(p.c_str(), &st);
        s.Modified = st.st_mtim; // chmod touches only the change time
    }
    return s;
}

struct TCase {
    const char* Name;
    /// Puts "123.map" (or nothing) into the directory.
    std::function<void(const fs::path& dir)> Make;
    /// The error box's text, or empty for none.
    std::string Error;
    /// Lines in the engine after the set-up.
    std::int32_t Lines;
    /// Only an unprivileged process is refused the file.
    bool Unreadable = false;
};

std::vector<TCase> Cases() {
    const Bytes shipped = ShippedMap();
    const auto records = static_cast<std::int32_t>(shipped.size() / 28);
    const auto write = [](Bytes bytes) {
        return [bytes](const fs::path& dir) { harness::WriteBytes(dir / "123.map", bytes); };
    };
    const auto prefix = [&shipped](std::size_t n) {
        return Bytes(shipped.begin(), shipped.begin() + static_cast<std::ptrdiff_t>(n));
    };

    Bytes oversized;
    while (oversized.size() < 2002 * 28) {
        oversized.insert(oversized.end(), shipped.begin(), shipped.end());
    }
    oversized.resize(2002 * 28);

    // Every tile index outside the 26 pictures: 26 and -1 in turn.
    Bytes tiles = shipped;
    for (std::size_t i = 0; i < static_cast<std::size_t>(records); ++i) {
        SetField(tiles, i, TileIndexField, i % 2 == 0 ? 26 : -1);
    }

    // The shipped level, its first lines and tiles moved to the ends of the
    // plane, plus floors and walls spanning it through the walker's start.
    Bytes extreme = shipped;
    const std::int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -INT32_MAX, INT32_MAX - 1, INT32_MAX};
    for (std::size_t i = 0; i < 40; ++i) {
        for (int f = 0; f < 6; ++f) {
            if ((i + static_cast<std::size_t>(f)) % 3 == 0) {
                SetField(extreme, i, f, ends[(i * 7 + static_cast<std::size_t>(f)) % 5]);
            }
        }
    }
    const std::vector<TMapRecord> spans = {
        {INT32_MIN, 1300, INT32_MAX, 1300, INT32_MIN, 1300, 0},
        {160, INT32_MIN, 160, INT32_MAX, 160, INT32_MAX, 17},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, 3},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, 25},
        {-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 17}};
    const Bytes spanBytes = EncodeMapRecords(spans);
    extreme.insert(extreme.end(), spanBytes.begin(), spanBytes.end());

    return {
        {"missing", [](const fs::path&) {}, "File not found", 0},
        {"dangling symbolic link",
         [](const fs::path& dir) { fs::create_symlink(dir / "gone.map", dir / "123.map"); },
         "File not found", 0},
        {"empty", write({}), "", 0},
        {"truncated to 30 bytes", write(prefix(30)), "", 2},
        {"truncated to 28 * 181 + 5 bytes", write(prefix(28 * 181 + 5)), "", 182},
        {"oversized, 2002 records", write(oversized), "Range check error", 2001},
        {"endless, a link to /dev/zero",
         [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "123.map"); },
         "Range check error", 2001},
        {"a directory", [](const fs::path& dir) { fs::create_directory(dir / "123.map"); },
         "File access denied", 0},
        // Nothing ever writes to it: an empty map, not a game waiting forever.
        {"a named pipe",
         [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "123.map").c_str(), 0644), 0); }, "",
         0},
        {"unreadable (mode 000)",
         [write = write(shipped)](const fs::path& dir) {
             write(dir);
             fs::permissions(dir / "123.map", fs::perms::none);
         },
         "File access denied", 0, /*Unreadable=*/true},
        {"read-only (mode 444)",
         [write = write(shipped)](const fs::path& dir) {
             write(dir);
             fs::permissions(dir / "123.map", fs::perms::owner_read | fs::perms::group_read |
                                                  fs::perms::others_read);
         },
         "", records},
        {"tile indices 26 and -1", write(tiles), "", records},
        {"coordinates at the ends of the plane", write(extreme), "",
         records + static_cast<std::int32_t>(spans.size())},
    };
}

/// Red pixels of the text display in its first line (the "FPS: " line).
int RedTextPixels(const std::function<std::uint32_t(int x, int y)>& rgb) {
    int n = 0;
    for (int y = 0; y < 19; ++y) {
        for (int x = 0; x < 220; ++x) {
            const std::uint32_t c = rgb(x, y);
            n += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60;
        }
    }
    return n;
}

/// The game's random numbers from a fixed seed, never re-seeded.
class TFixedRandom : public Games::TRandomSource {
public:
    std::int32_t Random(std::int32_t n) override { return lcg_.Random(n); }
    void Randomize() override {}

private:
    Games::TLinearRandom lcg_{99};
};

bool Privileged() {
    return ::geteuid() == 0;
}

// ---------------------------------------------------------------------------
// In this process

class BadMapTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(BadMapTest, TheSetUpShowsItsErrorAndTheGameRunsOnWithoutWritingTheMap) {
    const TCase c = Cases()[GetParam()];
    if (c.Unreadable && Privileged()) {
        GTEST_SKIP() << "running as root, which reads a mode-000 file; the real program is "
                        "run as user nobody for this case instead";
    }
    harness::TScratchDir dir("bad-map");
    c.Make(dir.Path());
    const TFileState before = StateOf(dir.Path() / "123.map");

    TFixedRandom random;
    harness::TGameSession game(&random);
    if (c.Error.empty()) {
        EXPECT_TRUE(game.Errors.empty()) << game.Errors.front();
    } else {
        EXPECT_EQ(game.Errors, std::vector<std::string>{c.Error});
    }
    ASSERT_NE(game.Engine(), nullptr);
    CEngine& engine = *game.Engine();
    EXPECT_EQ(engine.LineCount, c.Lines);
    // The set-up after the load runs only when the load succeeded.
    const bool setUp = c.Error.empty();
    EXPECT_EQ(engine.MoverCount, setUp && c.Lines >= 181 ? 2 : 0);
    EXPECT_EQ(engine.WalkSpeed, setUp ? 5 : 0);

    // Without a set-up there is no walker to move: fewer frames prove the
    // loop runs on (a map of 2001 zero lines draws 2001 tiles a frame).
    std::mt19937 rng(5);
    dx::TDXInputStates held;
    const int randomFrames = setUp ? 300 : 60;
    for (int f = 0; f < randomFrames; ++f) {
        if (f % 20 == 0) {
            held = {};
            for (dx::TDXInputState s : {dx::isUp, dx::isLeft, dx::isRight}) {
                if (rng() % 2 == 0) {
                    held += s;
                }
            }
        }
        game.Frame(held);
    }
    if (setUp) {
        // Then the walker at each corner of the plane, walking outwards.
        for (const std::int32_t x : {INT32_MIN, INT32_MAX}) {
            for (const std::int32_t y : {INT32_MIN, INT32_MAX}) {
                engine.WalkerX = x;
                engine.WalkerY = y;
                engine.OnGround = false;
                engine.Jumping = false;
                engine.CarrierLine = -1;
                for (int f = 0; f < 20; ++f) {
                    game.Frame(dx::TDXInputStates{x < 0 ? dx::isLeft : dx::isRight, dx::isUp});
                }
                // Stopped at the edge, not wrapped round to the other side:
                // at most a step (5) and a platform's push (2) a frame.
                EXPECT_LE(std::abs(static_cast<std::int64_t>(engine.WalkerX) - x), 20 * 7)
                    << "from " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(game.Frames, setUp ? 380 : 60);
    EXPECT_EQ(game.Errors.size(), c.Error.empty() ? 0u : 1u) << "an error after the set-up";
    const dx::TDirectDrawSurface& back = game.Form().DXDraw.Surface();
    EXPECT_GT(RedTextPixels([&back](int x, int y) {
                  const std::uint16_t p = back.Pixel(x, y);
                  return static_cast<std::uint32_t>(((p >> 11) & 0x1F) << 19 |
                                                    ((p >> 5) & 0x3F) << 10 | (p & 0x1F) << 3);
              }),
              20)
        << "the text display is drawn";

    EXPECT_TRUE(StateOf(dir.Path() / "123.map") == before) << "the map was written";
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files,
              before.Exists ? std::vector<std::string>{"123.map"} : std::vector<std::string>{})
        << "nothing else is written beside the map";
}

// ---------------------------------------------------------------------------
// The real program

/// Starts the program in `dir` (as user nobody when `asNobody`), waits until
/// it has presented `frames` frames, ends it with SIGTERM and collects what it left.
headless::TRun RunProgram(const fs::path& dir, const fs::path& logDir, bool asNobody, int frames) {
    std::vector<std::string> argv;
    if (asNobody) {
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    }
    argv.push_back(PELLORY_PROGRAM);
    // Named outright: without a 123.map of its own in the working directory the
    // program would play the level beside it in the build tree instead.
    argv.push_back("123.map");
    return headless::Run(dir, logDir, std::move(argv), frames);
}

class ProgramTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ProgramTest, TheProgramShowsTheErrorKeepsPresentingFramesAndLeavesTheMapAlone) {
    const TCase c = Cases()[GetParam()];
    // As root, an unreadable map is tried by user nobody.
    const bool asNobody = c.Unreadable && Privileged();
    if (asNobody && !fs::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "running as root without setpriv: a mode-000 file is readable";
    }
    harness::TScratchDir logs("bad-map-log");
    const fs::path dir = logs.Path() / "work";
    fs::create_directory(dir);
    c.Make(dir);
    if (asNobody) {
        // The frames are saved in the working directory, so nobody must write it.
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0) << std::strerror(errno);
        fs::permissions(logs.Path(), fs::perms::owner_all | fs::perms::others_exec);
    }
    const TFileState before = StateOf(dir / "123.map");

    const headless::TRun run = RunProgram(dir, logs.Path(), asNobody, 8);
    SCOPED_TRACE("stderr:\n" + run.Err);
    EXPECT_TRUE(run.StillRunning) << "the program ended before presenting 8 frames";
    ASSERT_TRUE(WIFEXITED(run.Status)) << "status " << run.Status;
    EXPECT_EQ(WEXITSTATUS(run.Status), 0);

    // The error box without a display writes "<title>: <message>" to stderr.
    std::vector<std::string> shown;
    std::istringstream lines(run.Err);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Pellory: ")) {
            shown.push_back(line.substr(9));
        }
    }
    EXPECT_EQ(shown,
              c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Error});

    // The frames go on after the error: the last whole one (the newest may be
    // half written) shows the text display, and without a level nothing else.
    ASSERT_GE(run.Frames.size(), 8u);
    SDL_Surface* loaded = SDL_LoadBMP(run.Frames[run.Frames.size() - 2].c_str());
    ASSERT_NE(loaded, nullptr) << SDL_GetError();
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(frame, nullptr) << SDL_GetError();
    const auto rgb = [frame](int x, int y) {
        const auto* row = static_cast<const std::uint8_t*>(frame->pixels) + y * frame->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(frame->w, 640);
    EXPECT_EQ(frame->h, 480);
    EXPECT_GT(RedTextPixels(rgb), 20) << "the text display is presented";
    if (!c.Error.empty() || c.Lines == 0) {
        int lit = 0;
        for (int y = 80; y < frame->h; ++y) {
            for (int x = 0; x < frame->w; ++x) {
                lit += rgb(x, y) != 0;
            }
        }
        EXPECT_EQ(lit, 0) << "a frame without a level shows only the text";
    }
    SDL_FreeSurface(frame);

    EXPECT_TRUE(StateOf(dir / "123.map") == before) << "the map was written";
}

std::string CaseName(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string name;
    for (const char ch : std::string(Cases()[info.param].Name)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Maps, BadMapTest, ::testing::Range<std::size_t>(0, Cases().size()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Maps, ProgramTest, ::testing::Range<std::size_t>(0, Cases().size()),
                         CaseName);

} // namespace

int main(int argc, char** argv) {
    // Test discovery runs this without the test environment: never open a
    // real display or sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
