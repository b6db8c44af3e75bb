// SPDX-License-Identifier: GPL-3.0-or-later
// The journey through the real window and frame, headless: the chooser, a
// level's flag, fruit and posts, a fall and the way back, the pause and
// results screens, the records, and every shipped level finished by its
// route replayed through the input.
#include "finishable.h"
#include "game_events.h"
#include "game_rig.h"
#include "game_sound.h"
#include "journey_game.h"

#include <filesystem>
#include <fstream>

using namespace gametest;

namespace {

namespace fs = std::filesystem;

// A ground from the left wall to x 800, the void beyond it. The walker
// starts in the middle; the flag is to the left, a fruit on the way there,
// a post to the right before the edge.
const std::vector<MapLine> Ledge = {
    {32, 1000, 32, 1280, 32, 5000, 0},
    {32, 1280, 800, 1280, 32, 5000, 0},
};
const char* const LedgeLevel = "pellory-level 1\nname Ledge\nstart 400,1206\nexit 100,1280\n"
                               "fruit 250,1240\ncheckpoint 600,1280\n";

void WriteText(const fs::path& P, const std::string& T) {
    std::ofstream(P, std::ios::binary | std::ios::trunc) << T;
}

class JourneyTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        fs::create_directories("journey");
        WriteMap("journey/01-ledge.map", Ledge);
        WriteText("journey/01-ledge.level", LedgeLevel);
        WriteMap("journey/02-again.map", Ledge);
        WriteText("journey/02-again.level", LedgeLevel);
        WriteMap("journey/03-broken.map", Ledge);
        WriteText("journey/03-broken.level", "pellory-level 1\nname B\nstart 1,1\ngoal 2,2\n");
        Games::SetGameEventListener([this](Games::TGameEvent e) { events.push_back(e); });
    }
    void Open(std::optional<int> Level = {}) {
        Games::JourneyMode = true;
        Games::JourneyFolder = "journey";
        Games::JourneyProgressFile = (fs::current_path() / "data/pellory/progress.txt").string();
        Games::JourneyLevel = Level;
        StartGame(std::nullopt);
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_TRUE(form().Journey);
    }
    Games::TJourney& journey() { return *form().Journey; }
    void Key(int K) {
        dx::Word w = static_cast<dx::Word>(K);
        form().FormKeyDown(w, {});
    }
    // Holds the states until the condition holds, at most Limit frames.
    template <class F> int Until(dx::TDXInputStates S, F&& Done, int Limit = 600) {
        for (int i = 0; i < Limit; ++i) {
            if (Done()) {
                return i;
            }
            Frame(S);
        }
        ADD_FAILURE() << "not within " << Limit << " frames";
        return Limit;
    }
    int Count(Games::TGameEvent E) const {
        return static_cast<int>(std::count(events.begin(), events.end(), E));
    }
    std::vector<Games::TGameEvent> events;
};

using Screen = Games::TJourney::TScreen;

TEST_F(JourneyTest, ThePadChoosesOnlyOpenLevelsAndABrokenOneIsShownNotPlayed) {
    Open();
    ASSERT_EQ(journey().Levels.size(), 3u);
    EXPECT_NE(journey().Levels[2].Error.find("03-broken.level:4: 'goal' is not understood"),
              std::string::npos)
        << journey().Levels[2].Error;
    Frame();
    EXPECT_EQ(journey().Screen, Screen::Chooser);
    // Down and the south button on level 2, still closed: nothing happens.
    Frame(Held({dx::isDown}));
    Frame();
    Frame(Held({dx::isButton1}));
    Frame();
    EXPECT_EQ(journey().Choice, 1u);
    EXPECT_EQ(journey().Screen, Screen::Chooser);
    // Held down moves one row, not one a frame.
    Frames(5, Held({dx::isDown}));
    EXPECT_EQ(journey().Choice, 2u);
    Frame();
    Frame(Held({dx::isUp}));
    Frame();
    Frame(Held({dx::isUp}));
    Frame(Held({dx::isButton1}));
    EXPECT_EQ(journey().Screen, Screen::Playing);
    EXPECT_EQ(journey().Current, 0u);
    EXPECT_EQ(Count(Games::TGameEvent::MenuMove), 4);
    EXPECT_EQ(Count(Games::TGameEvent::MenuChoose), 1);
    // The maker's fruit, one flag, one post, the player last.
    EXPECT_EQ(Sprites<Games::TBallSprite>().size(), 1u);
    EXPECT_EQ(Sprites<Games::TFlagSprite>().size(), 1u);
    EXPECT_EQ(Sprites<Games::TPostSprite>().size(), 1u);
    ASSERT_NE(player(), nullptr);
    EXPECT_EQ(form().DXSpriteEngine.Engine()->Children().back().get(), player());
    EXPECT_EQ(engine().WalkerX, 400);
}

TEST_F(JourneyTest, AFallComesBackAtTheLitPostAndTheFlagEndsTheLevelWithItsRecords) {
    Open(1);
    ASSERT_EQ(journey().Screen, Screen::Playing);
    // Right: past the post, which lights, and off the edge.
    Until(Held({dx::isRight}), [&] { return journey().RespawnLeft > 0; });
    EXPECT_EQ(journey().LitPost, 0);
    EXPECT_TRUE(Sprites<Games::TPostSprite>()[0]->Lit);
    EXPECT_EQ(Count(Games::TGameEvent::CheckpointLit), 1);
    EXPECT_EQ(journey().Falls, 1);
    EXPECT_EQ(Count(Games::TGameEvent::FellOut), 1);
    EXPECT_FALSE(player()->Visible);
    // The moment passes with the level still; then the walker is back above
    // the post, and lands by it.
    const std::int64_t before = journey().Frames;
    Frames(Games::TJourney::RespawnMoment, Held({dx::isLeft}));
    EXPECT_EQ(journey().Frames, before + Games::TJourney::RespawnMoment);
    EXPECT_EQ(engine().WalkerX, 600);
    EXPECT_EQ(engine().WalkerY, 1280 - journey::RespawnRaise);
    EXPECT_TRUE(player()->Visible);
    Until({}, [&] { return engine().OnGround; });
    Frame(); // caught a little above the floor, put on it the next frame
    EXPECT_EQ(engine().WalkerY, 1280);

    // R counts a fall too and comes back at the same post.
    Key('R');
    EXPECT_EQ(journey().Falls, 2);
    Frames(Games::TJourney::RespawnMoment);
    EXPECT_EQ(engine().WalkerX, 600);

    // Left: the fruit, then the flag.
    Until(Held({dx::isLeft}), [&] { return journey().Screen == Screen::Results; });
    EXPECT_EQ(journey().Fruit, 1);
    EXPECT_EQ(Count(Games::TGameEvent::ExitReached), 1);
    journey().FinishSaving();
    const journey::LevelRecord& r = *journey().Records.Find("01-ledge");
    EXPECT_TRUE(r.Finished);
    EXPECT_EQ(r.BestFrames, journey().Frames);
    EXPECT_EQ(r.MostFruit, 1);
    EXPECT_EQ(r.FewestFalls, 2);
    const journey::LoadedProgress kept = journey::LoadProgress(journey().ProgressFile);
    EXPECT_TRUE(kept.Note.empty()) << kept.Note;
    EXPECT_EQ(kept.Records, journey().Records);

    // The results stay until Enter, which plays the level now open.
    const std::int64_t frames = journey().Frames;
    Frames(10, Held({dx::isLeft}));
    EXPECT_EQ(journey().Frames, frames);
    Key(13);
    EXPECT_EQ(journey().Screen, Screen::Playing);
    EXPECT_EQ(journey().Current, 1u);
    EXPECT_EQ(journey().Falls, 0);
    EXPECT_EQ(journey().Frames, 0);
}

TEST_F(JourneyTest, ThePauseScreensSoundRowSetsTheVolumeAndMutesAndKeepsBoth) {
    const std::filesystem::path file = std::filesystem::current_path() / "conf" / "sound.conf";
    Games::TGameSound sound(file, false);
    Games::GameSound = &sound;
    Open(1);
    Key(27);
    Key(40);
    Key(40); // the sound row
    Key(37); // left: quieter
    Key(37);
    EXPECT_EQ(sound.Volume(), 80);
    Key(39);
    EXPECT_EQ(sound.Volume(), 90);
    std::string problem;
    EXPECT_EQ(Games::ReadSoundSettings(file, problem).Volume, 90);
    Key(13); // off
    EXPECT_TRUE(sound.Muted());
    EXPECT_TRUE(Games::ReadSoundSettings(file, problem).Muted);
    EXPECT_EQ(journey().Screen, Screen::Paused) << "the sound row leaves the pause screen up";
    Key(13); // on again
    EXPECT_FALSE(sound.Muted());
    // Left and right elsewhere change nothing.
    Key(38);
    Key(37);
    EXPECT_EQ(sound.Volume(), 90);
    EXPECT_EQ(journey().Screen, Screen::Paused);
    Games::GameSound = nullptr;
}

TEST_F(JourneyTest, ThePauseScreenResumesRestartsAndLeavesForTheChooser) {
    Open(1);
    Frames(20, Held({dx::isRight}));
    const std::int32_t x = engine().WalkerX;
    Key(27);
    EXPECT_EQ(journey().Screen, Screen::Paused);
    Frames(10, Held({dx::isRight}));
    EXPECT_EQ(engine().WalkerX, x) << "nothing moves while paused";
    Key(13); // resume
    EXPECT_EQ(journey().Screen, Screen::Playing);
    Frame(Held({dx::isRight}));
    EXPECT_GT(engine().WalkerX, x);

    // The pad's start button pauses; down once and south: restart.
    Frame();
    Frame(Held({dx::isButton7}));
    EXPECT_EQ(journey().Screen, Screen::Paused);
    Frame();
    Frame(Held({dx::isDown}));
    Frame(Held({dx::isButton1}));
    EXPECT_EQ(journey().Screen, Screen::Playing);
    EXPECT_EQ(journey().Frames, 0);
    EXPECT_EQ(engine().WalkerX, 400);

    Key(27);
    Key(40);
    Key(40);
    Key(40);
    Key(13); // levels
    EXPECT_EQ(journey().Screen, Screen::Chooser);
    Frame();
    Key(27);
    EXPECT_TRUE(form().Closed());
}

// The still screens are copied from their first picture: each copy must be
// the picture a fresh drawing gives.
TEST_F(JourneyTest, AStillScreenCopiedIsTheScreenDrawnAfresh) {
    Open();
    const auto pixels = [&] {
        const dx::TDirectDrawSurface& s = backBuffer();
        std::vector<std::uint16_t> p;
        for (int y = 0; y < s.Height(); ++y) {
            for (int x = 0; x < s.Width(); ++x) {
                p.push_back(s.Pixel(x, y));
            }
        }
        return p;
    };
    const auto same = [&](const char* What) {
        SCOPED_TRACE(What);
        Frame();
        Frame();
        const std::vector<std::uint16_t> copied = pixels();
        journey().Redraw();
        Frame();
        EXPECT_TRUE(copied == pixels());
        EXPECT_GT(
            std::count_if(copied.begin(), copied.end(), [](std::uint16_t c) { return c != 0; }),
            30000)
            << "a picture, not an empty screen";
    };
    same("chooser");
    Key(40);
    same("chooser, second row");
    Key(38);
    Key(13);
    Frames(30, Held({dx::isLeft}));
    Key(27);
    same("pause");
    Key(13);
    Until(Held({dx::isLeft}), [&] { return journey().Screen == Screen::Results; });
    same("results");
}

TEST_F(JourneyTest, AnUnusableRecordsFileIsKeptAsideAndTheJourneyStartsAfresh) {
    fs::create_directories("data/pellory");
    WriteText("data/pellory/progress.txt", "pellory-progress 1\nlevel x\n");
    testing::internal::CaptureStderr();
    Open();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot be used (line 2: not understood)"), std::string::npos) << said;
    EXPECT_NE(said.find("journey level 03-broken cannot be played"), std::string::npos) << said;
    EXPECT_TRUE(journey().Records.Levels.empty());
    EXPECT_TRUE(fs::exists("data/pellory/progress.txt.broken-1"));
    EXPECT_FALSE(fs::exists("data/pellory/progress.txt"));
}

// In the plain game R starts the level again: the walker at its start, the
// items placed afresh, as many sprites as at the start.
TEST_F(GameTest, RStartsThePlainLevelAgain) {
    StartGame(std::vector<MapLine>{FlatFloor});
    ASSERT_TRUE(errors.empty());
    const std::size_t sprites = form().DXSpriteEngine.Engine()->Children().size();
    Frames(40, Held({dx::isRight}));
    EXPECT_GT(engine().WalkerX, 300);
    dx::Word r = 'R';
    form().FormKeyDown(r, {});
    EXPECT_EQ(engine().WalkerX, 160);
    EXPECT_EQ(engine().WalkerY, 1206);
    EXPECT_EQ(form().DXSpriteEngine.Engine()->Children().size(), sprites);
    Frames(30);
    EXPECT_EQ(engine().WalkerY, 1300);
}

// A walker put back at a post is in the state the check searches from: the
// check's route from the first level's checkpoint, played from the moment the
// walker is back, reaches the flag in exactly its frames.
TEST_F(JourneyTest, BackAtAPostTheWalkerIsWhereTheCheckSearchedFrom) {
    const journey::JourneyEntry level =
        journey::ReadJourneyLevel(fs::path(PELLORY_JOURNEY_DIR) / "01-meadow.map");
    ASSERT_TRUE(level.Level) << level.Error;
    ASSERT_FALSE(level.Level->Checkpoints.empty());
    const journey::Spot back = journey::RespawnPoint(level.Level->Checkpoints[0]);
    reach::Options o;
    o.Start = reach::Point{back.X, back.Y};
    o.Targets = {journey::Targets(*level.Level)[0]};
    const reach::Result found = reach::Search(level.MapBytes, o);
    const std::vector<pellory::FrameKeys> route = reach::TargetRoute(found, 0);
    ASSERT_FALSE(route.empty());

    Games::JourneyMode = true;
    Games::JourneyFolder = PELLORY_JOURNEY_DIR;
    Games::JourneyLevel = 1;
    StartGame(std::nullopt);
    Frames(100, Held({dx::isRight})); // the platforms move on meanwhile
    journey().LitPost = 0;
    Key('R');
    Frames(Games::TJourney::RespawnMoment);
    ASSERT_EQ(engine().WalkerX, back.X);
    // As a replay starts: the first keys as if read before the first frame.
    pellory::HoldKeys(engine(), route[0]);
    for (std::size_t i = 0; i < route.size(); ++i) {
        ASSERT_EQ(journey().Screen, Screen::Playing) << "the flag before frame " << i + 1;
        Frame(i + 1 < route.size() ? Games::StatesOf(route[i + 1]) : dx::TDXInputStates{});
    }
    EXPECT_EQ(journey().Screen, Screen::Results);
}

// Each shipped level: the check passes, and its route, played through the
// input from the first frame, ends the level at the flag in its par.
TEST_F(JourneyTest, EveryShippedLevelIsFinishedByItsRouteReplayed) {
    const std::vector<journey::JourneyEntry> shipped = journey::ListJourney(PELLORY_JOURNEY_DIR);
    ASSERT_FALSE(shipped.empty());
    // The first is the original level, its lines unchanged.
    CLines original;
    original.LoadFromFile(PELLORY_LEVEL_MAP);
    EXPECT_EQ(shipped[0].MapBytes, original.SaveToBytes());
    for (std::size_t i = 0; i < shipped.size(); ++i) {
        const journey::JourneyEntry& e = shipped[i];
        SCOPED_TRACE(e.Id);
        ASSERT_TRUE(e.Level) << e.Error;
        const journey::FinishReport check = journey::CheckFinishable(e.MapBytes, *e.Level);
        for (const std::string& p : check.Problems) {
            ADD_FAILURE() << p;
        }
        ASSERT_TRUE(check.ExitReached);

        Restart();
        Games::ReplayKeys = check.Route;
        Games::JourneyMode = true;
        Games::JourneyFolder = PELLORY_JOURNEY_DIR;
        Games::JourneyLevel = static_cast<int>(i + 1);
        StartGame(std::nullopt);
        ASSERT_EQ(journey().Screen, Screen::Playing);
        const int frames = Until(
            {}, [&] { return journey().Screen == Screen::Results; }, int(check.Par) + 10);
        EXPECT_EQ(frames, check.Par);
        EXPECT_EQ(journey().Falls, 0);
    }
}

} // namespace
