// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds through the real frame: which effect each event plays and
// in which frame, muting, the kept settings, and the samples themselves as
// SDL's disk audio driver writes them.
#include "game_rig.h"
#include "game_sound.h"
#include "reach.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

using namespace gametest;
using Games::TGameEvent;
using Games::TGameSound;
using Games::TSoundSettings;
using pellory::sound::Effect;

namespace {

// An item's anchor far outside the view that puts the item at (x, y).
MapLine ItemAt(int i, std::int32_t x, std::int32_t y) {
    return {3000 + 10 * i, 1300, 3005 + 10 * i, 1300, x, y + 22, 0};
}

/// The samples of an effect's WAV file (the generator writes a 44-byte
/// header before them).
std::vector<std::int16_t> SamplesOf(Effect Which) {
    const auto wave = pellory::sound::EffectWave(Which);
    std::vector<std::int16_t> out;
    for (std::size_t i = 44; i + 1 < wave.size(); i += 2) {
        out.push_back(static_cast<std::int16_t>(wave[i] | (wave[i + 1] << 8)));
    }
    return out;
}

std::vector<std::int16_t> ReadRaw(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                           (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

/// Where Needle's first Length samples stand in Hay, or -1.
long Find(const std::vector<std::int16_t>& Hay, const std::vector<std::int16_t>& Needle,
          std::size_t Length) {
    // Start where the effect is no longer silent, so the match is its sound.
    std::size_t first = 0;
    while (first < Needle.size() && Needle[first] == 0) {
        ++first;
    }
    const std::size_t n = std::min(Length, Needle.size() - first);
    const auto at = std::search(Hay.begin(), Hay.end(), Needle.begin() + static_cast<long>(first),
                                Needle.begin() + static_cast<long>(first + n));
    return at == Hay.end() ? -1 : static_cast<long>(at - Hay.begin()) - static_cast<long>(first);
}

struct ScopedEnv {
    ScopedEnv(const char* Name, const std::string& Value) : name(Name) {
        if (const char* old = std::getenv(Name)) {
            previous = old;
        }
        ::setenv(Name, Value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (previous) {
            ::setenv(name, previous->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    const char* name;
    std::optional<std::string> previous;
};

class GameSoundTest : public GameTest {
protected:
    /// The walker falls onto the floor, jumps and lands, then walks into an
    /// item. Frame numbers as the game counts them (the first frame is 1).
    struct Script {
        std::uint64_t FirstLanding = 0, Jump = 0, SecondLanding = 0, Burst = 0;
    };
    Script PlayTheScript(const std::function<void()>& AfterEachFrame = {}) {
        // The floor opens no slot, the anchor one.
        random.Queue = {0, 15};
        StartGame(std::vector<MapLine>{FlatFloor, ItemAt(1, 420, 1278)});
        const auto items = Sprites<Games::TBallSprite>();
        EXPECT_EQ(items.size(), 1u);
        Script s;
        std::uint64_t frame = 0;
        bool wasOnGround = engine().OnGround;
        bool wasJumping = engine().Jumping;
        auto step = [&](dx::TDXInputStates held) {
            Frame(held);
            ++frame;
            if (engine().OnGround && !wasOnGround) {
                (s.FirstLanding == 0 ? s.FirstLanding : s.SecondLanding) = frame;
            }
            if (engine().Jumping && !wasJumping) {
                s.Jump = frame;
            }
            if (s.Burst == 0 && !items[0]->Collisioned) {
                s.Burst = frame;
            }
            wasOnGround = engine().OnGround;
            wasJumping = engine().Jumping;
            if (AfterEachFrame) {
                AfterEachFrame();
            }
        };
        for (int i = 0; i < 40; ++i) {
            step({});
        }
        // Held a few frames, as a player does: the first tick on the ground
        // may still find the floor under the raised foot.
        for (int i = 0; i < 4; ++i) {
            step(Held({dx::isUp}));
        }
        for (int i = 0; i < 50; ++i) {
            step({});
        }
        for (int i = 0; i < 80 && s.Burst == 0; ++i) {
            step(Held({dx::isRight}));
        }
        for (int i = 0; i < 30; ++i) {
            step({});
        }
        return s;
    }
};

} // namespace

TEST(SoundSettings, FilesAreReadWithTheirProblemsInWords) {
    harness::TScratchDir dir("sound-settings");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("folder");
    struct Case {
        const char* name;
        std::string text; // written to the file unless empty
        TSoundSettings expected;
        const char* problem; // a word the problem must hold; "" for none
    } cases[] = {
        {"missing", "", {}, ""},
        {"both", "# a comment\nmute yes\nvolume 40\n", {true, 40}, ""},
        {"unmuted", "mute no\n", {false, 100}, ""},
        {"loud", "volume 101\n", {}, "line 1"},
        {"words", "mute perhaps\nvolume 30\n", {false, 30}, "line 1"},
        {"extra", "volume 30 40\n", {}, "not understood"},
        {"big", std::string(5000, '#'), {}, "larger than"},
        {"fifo", "", {}, "not a regular file"},
        {"folder", "", {}, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty()) {
            std::ofstream(c.name) << c.text;
        }
        std::string problem;
        // A FIFO would block a reader that opened it: the look comes first.
        const TSoundSettings read = Games::ReadSoundSettings(c.name, problem);
        EXPECT_EQ(read, c.expected);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
            EXPECT_NE(problem.find(c.name), std::string::npos) << "names the file: " << problem;
        }
    }
}

TEST(SoundSettings, AreWrittenWholeAndReadBackOrSayWhyNot) {
    harness::TScratchDir dir("sound-write");
    std::string problem;
    const std::filesystem::path file = dir.Path() / "config" / "pellory" / "sound.conf";
    ASSERT_TRUE(Games::WriteSoundSettings(file, {true, 35}, problem)) << problem;
    EXPECT_EQ(Games::ReadSoundSettings(file, problem), (TSoundSettings{true, 35}));
    EXPECT_EQ(problem, "");
    // Nothing but the file is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1);

    // A folder that cannot be made (a file stands where it would go).
    std::ofstream("blocker") << "x";
    EXPECT_FALSE(Games::WriteSoundSettings(dir.Path() / "blocker" / "sound.conf", {}, problem));
    EXPECT_NE(problem.find("blocker"), std::string::npos) << problem;
}

TEST(SoundSettings, TheFileIsInTheUsersConfigurationFolder) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/x/conf");
        EXPECT_EQ(Games::SoundSettingsPath(), "/x/conf/pellory/sound.conf");
    }
    ScopedEnv relative("XDG_CONFIG_HOME", "conf");
    ScopedEnv home("HOME", "/home/p");
    EXPECT_EQ(Games::SoundSettingsPath(), "/home/p/.config/pellory/sound.conf");
}

TEST_F(GameSoundTest, EachEventPlaysItsEffectInTheFrameItHappens) {
    TGameSound sound("", false);
    Games::GameSound = &sound;
    sound.Start();
    const Script s = PlayTheScript();
    ASSERT_GT(s.FirstLanding, 0u);
    ASSERT_GT(s.Jump, s.FirstLanding);
    ASSERT_GT(s.SecondLanding, s.Jump);
    ASSERT_GT(s.Burst, s.SecondLanding);

    std::vector<std::pair<Effect, std::uint64_t>> played;
    for (const auto& p : sound.Played()) {
        played.emplace_back(p.Effect, p.Frame);
    }
    const std::vector<std::pair<Effect, std::uint64_t>> expected = {{Effect::Land, s.FirstLanding},
                                                                    {Effect::Jump, s.Jump},
                                                                    {Effect::Land, s.SecondLanding},
                                                                    {Effect::Burst, s.Burst}};
    EXPECT_EQ(played, expected);
    Games::GameSound = nullptr;
}

TEST_F(GameSoundTest, MutedPlaysNothingAndTheWalkerGoesTheSameWay) {
    std::vector<std::pair<std::int32_t, std::int32_t>> heard, silent;
    {
        TGameSound sound("", false);
        Games::GameSound = &sound;
        sound.Start();
        PlayTheScript([&] { heard.emplace_back(engine().WalkerX, engine().WalkerY); });
        Games::GameSound = nullptr;
    }
    Restart();
    TGameSound sound("", true);
    Games::GameSound = &sound;
    sound.Start();
    EXPECT_TRUE(sound.Muted());
    EXPECT_FALSE(sound.Audible());
    PlayTheScript([&] { silent.emplace_back(engine().WalkerX, engine().WalkerY); });
    EXPECT_TRUE(sound.Played().empty());
    EXPECT_EQ(heard, silent);
    Games::GameSound = nullptr;
}

TEST_F(GameSoundTest, MKeyMutesUnmutesAndIsKept) {
    // In the test's own working directory.
    const std::filesystem::path file = std::filesystem::current_path() / "conf" / "sound.conf";
    TGameSound sound(file, false);
    Games::GameSound = &sound;
    sound.Start();
    StartGame(std::vector<MapLine>{FlatFloor});
    dx::Word m = 'M';
    form().FormKeyDown(m, {});
    EXPECT_TRUE(sound.Muted());
    std::string problem;
    EXPECT_TRUE(Games::ReadSoundSettings(file, problem).Muted);
    form().FormKeyDown(m, {});
    EXPECT_FALSE(sound.Muted());
    EXPECT_FALSE(Games::ReadSoundSettings(file, problem).Muted);
    Games::GameSound = nullptr;

    // The next run starts as this one was left.
    sound.SetVolume(20);
    TGameSound next(file, false);
    EXPECT_EQ(next.Volume(), 20);
    EXPECT_FALSE(next.Muted());
}

TEST_F(GameSoundTest, RidingOntoTheLiftSoundsOnce) {
    std::filesystem::copy_file(PELLORY_LEVEL_MAP, "123.map");
    const reach::Result r = reach::Search(std::string("123.map"));
    constexpr std::int32_t Lift = 179;
    ASSERT_TRUE(r.Stood[Lift]);
    Games::ReplayKeys = reach::Route(r, Lift);
    TGameSound sound("", false);
    Games::GameSound = &sound;
    sound.Start();
    StartGame(std::nullopt);
    std::uint64_t boarded = 0;
    std::int32_t was = engine().StandLine;
    for (std::size_t i = 0; i < Games::ReplayKeys.size() + 60; ++i) {
        Frame();
        if (boarded == 0 && engine().StandLine == Lift && was != Lift) {
            boarded = i + 1;
        }
        was = engine().StandLine;
    }
    ASSERT_GT(boarded, 0u);
    std::vector<std::uint64_t> boards;
    for (const auto& p : sound.Played()) {
        if (p.Effect == Effect::Board) {
            boards.push_back(p.Frame);
        }
    }
    EXPECT_EQ(boards, std::vector<std::uint64_t>{boarded});
    Games::GameSound = nullptr;
}

TEST_F(GameSoundTest, WithoutAnAudioDeviceTheGamePlaysOnAndSaysSoOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing::internal::CaptureStderr();
    TGameSound sound("", false);
    Games::GameSound = &sound;
    sound.Start();
    const Script s = PlayTheScript();
    dx::Word m = 'M';
    form().FormKeyDown(m, {});
    form().FormKeyDown(m, {});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(sound.Audible());
    EXPECT_GT(s.Burst, 0u);
    const std::string word = "playing without sound";
    ASSERT_NE(said.find(word), std::string::npos) << said;
    EXPECT_EQ(said.find(word, said.find(word) + 1), std::string::npos) << said;
    Games::GameSound = nullptr;
}

TEST_F(GameSoundTest, TheDiskDriverHearsEachEffectFromTheFrameOfItsEvent) {
    const std::filesystem::path raw = std::filesystem::current_path() / "mixed.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", raw.string());
    std::vector<TGameSound::TPlayed> played;
    {
        TGameSound sound("", false);
        Games::GameSound = &sound;
        sound.Start();
        ASSERT_TRUE(sound.Audible());
        // A frame's time after each frame, as in play: never sooner, so that
        // a machine that fell behind does not catch up by running frames
        // together and the effects made frames apart are not mixed over each
        // other.
        PlayTheScript([] { std::this_thread::sleep_for(std::chrono::microseconds(16667)); });
        played = sound.Played();
        // Let the last effect be mixed out before the device closes.
        const std::uint64_t until = played.back().MixedAt + 2 * pellory::sound::SampleRate;
        for (int i = 0; i < 600 && sound.Sound().MixedSamples() < until; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Games::GameSound = nullptr;
    }
    ASSERT_EQ(played.size(), 4u); // the landings, the jump and the burst
    const std::vector<std::int16_t> mixed = ReadRaw(raw);
    for (const auto& p : played) {
        SCOPED_TRACE("effect " + std::to_string(int(p.Effect)) + " of frame " +
                     std::to_string(p.Frame));
        // The effect's own samples, unchanged, where the device had got to
        // when the frame started it: in the next buffer it mixed.
        ASSERT_LT(p.MixedAt, mixed.size());
        const std::vector<std::int16_t> around(
            mixed.begin() + static_cast<long>(p.MixedAt),
            mixed.begin() +
                static_cast<long>(std::min<std::size_t>(mixed.size(), p.MixedAt + 4096)));
        const long at = Find(around, SamplesOf(p.Effect), 400);
        EXPECT_GE(at, 0) << "not heard where the device was when it was started";
        EXPECT_LE(at, 1024) << "heard more than two buffers late";
    }
}
