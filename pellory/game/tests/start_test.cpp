// SPDX-License-Identifier: GPL-3.0-or-later
// How the game starts: its command line read into what to play and where the
// walker starts, the walker put there by FormCreate, and where the shipped
// level is looked for when the working directory has none.
#include "game_rig.h"
#include "game_setup.h"
#include "program_args.h"
#include "shipped_level.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using Games::TPoint;
using Games::TProgramArgs;
using TAction = TProgramArgs::TAction;

// One row of the table below: the command line without the program's name, and what the parser
// must make of it. Map, Start and Replay count only in rows whose Action is Play. Replay stands
// last with a default so that most rows can leave it out; a row that sets it has to fill Error
// with "" first.
struct TArgsCase {
    std::vector<std::string> Args;
    TAction Action;
    std::optional<std::string> Map;
    std::optional<TPoint> Start;
    const char* Error = ""; ///< text the reason holds, for a usage error
    std::optional<std::string> Replay = std::nullopt;
};

// The rows also fix how arguments act on each other: of two --start options the later wins, "--"
// turns what follows into a map name even if it looks like an option, and a help or version option
// decides the action although a map stands before it or an unknown option after it. A longer name
// such as --startx must not pass as --start.
TEST(ProgramArgs, ReadsMapStartHelpAndVersionAndRefusesEverythingElse) {
    const TArgsCase cases[] = {
        {{}, TAction::Play, std::nullopt, std::nullopt},
        {{"a.map"}, TAction::Play, "a.map", std::nullopt},
        {{"-"}, TAction::Play, "-", std::nullopt},
        {{"--", "--start"}, TAction::Play, "--start", std::nullopt},
        {{"--start", "10,-20", "a.map"}, TAction::Play, "a.map", TPoint{10, -20}},
        {{"a.map", "--start=+7,8"}, TAction::Play, "a.map", TPoint{7, 8}},
        {{"--start", "-2147483648,2147483647"},
         TAction::Play,
         std::nullopt,
         TPoint{INT32_MIN, INT32_MAX}},
        {{"--start", "1,2", "--start", "3,4"}, TAction::Play, std::nullopt, TPoint{3, 4}},
        {{"--help"}, TAction::Help, std::nullopt, std::nullopt},
        {{"a.map", "-h"}, TAction::Help, std::nullopt, std::nullopt},
        {{"-v"}, TAction::Version, std::nullopt, std::nullopt},
        {{"--version", "--bogus"}, TAction::Version, std::nullopt, std::nullopt},
        {{"--bogus"}, TAction::UsageError, std::nullopt, std::nullopt, "unknown option '--bogus'"},
        {{"-x", "a.map"}, TAction::UsageError, std::nullopt, std::nullopt, "unknown option '-x'"},
        {{"a.map", "b.map"}, TAction::UsageError, std::nullopt, std::nullopt, "only one map"},
        {{"--start"}, TAction::UsageError, std::nullopt, std::nullopt, "needs a value"},
        {{"--startx=1,2"}, TAction::UsageError, std::nullopt, std::nullopt, "unknown option"},
        {{"--replay", "way.keys", "a.map"}, TAction::Play, "a.map", std::nullopt, "", "way.keys"},
        {{"--replay=k", "--start", "1,2"}, TAction::Play, std::nullopt, TPoint{1, 2}, "", "k"},
        {{"--replay", "-"}, TAction::Play, std::nullopt, std::nullopt, "", "-"},
        {{"--", "--replay"}, TAction::Play, "--replay", std::nullopt},
        {{"--replay"}, TAction::UsageError, std::nullopt, std::nullopt, "'--replay' needs a file"},
        {{"--replay="}, TAction::UsageError, std::nullopt, std::nullopt, "'--replay' needs a file"},
        {{"--replay", ""}, TAction::UsageError, std::nullopt, std::nullopt, "needs a file"},
        {{"--replays=k"}, TAction::UsageError, std::nullopt, std::nullopt, "unknown option"},
    };
    for (const TArgsCase& c : cases) {
        // Each argument is put in brackets so that an empty one still shows in a failure:
        // {"--replay", ""} is traced as [--replay][].
        std::string name;
        for (const std::string& a : c.Args) {
            name += "[" + a + "]";
        }
        SCOPED_TRACE(name);
        const TProgramArgs r = Games::ParseProgramArgs(c.Args);
        EXPECT_EQ(r.Action, c.Action) << r.Error;
        // For help, version and usage errors the other results are left open, so the parser may
        // have stored a map before it met -h.
        if (c.Action == TAction::Play) {
            EXPECT_EQ(r.Map, c.Map);
            EXPECT_EQ(r.Start, c.Start);
            EXPECT_EQ(r.Replay, c.Replay);
        }
        // An empty c.Error is found at position 0 of any text, so this check says something only
        // for usage errors. The next one makes the other rows demand an empty reason.
        EXPECT_NE(r.Error.find(c.Error), std::string::npos) << r.Error;
        EXPECT_EQ(r.Error.empty(), c.Action != TAction::UsageError);
    }
}

// The counterpart of the accepted rows above: a single sign as in "+7,8" is allowed, a doubled one
// is not, and the numbers just past the int32 ends, 2147483648 and -2147483649, are refused rather
// than wrapped or clamped.
TEST(ProgramArgs, AStartThatIsNotTwoWholeInt32NumbersIsAUsageError) {
    for (const char* bad : {"",
                            ",",
                            "1",
                            "1,",
                            ",2",
                            "1;2",
                            "1,2,3",
                            "1 ,2",
                            " 1,2",
                            "1,2 ",
                            "x,2",
                            "1,2x",
                            "1.5,2",
                            "0x10,2",
                            "2147483648,0",
                            "0,-2147483649",
                            "99999999999999999999,0",
                            "+-1,2",
                            "--1,2",
                            "1,++2"}) {
        SCOPED_TRACE(std::string("--start '") + bad + "'");
        // Both spellings must fail alike. As a separate word, "--1,2" has to be taken as the value
        // of --start and not as an unknown option, and an empty word is a bad value, not a missing
        // one.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--start", bad}, {std::string("--start=") + bad}}) {
            const TProgramArgs r = Games::ParseProgramArgs(args);
            EXPECT_EQ(r.Action, TAction::UsageError);
            EXPECT_NE(r.Error.find("--start wants two whole numbers"), std::string::npos)
                << r.Error;
        }
    }
}

using gametest::FlatFloor;
using gametest::GameTest;

// Without WalkerStart the walker begins at StartX, StartY; with it, exactly at the given point,
// checked before any frame has moved it.
TEST_F(GameTest, FormCreatePutsTheWalkerWhereStartSaysElseAtTheUsualStart) {
    StartGame(std::vector<gametest::MapLine>{FlatFloor});
    EXPECT_EQ(engine().WalkerX, pellory::StartX);
    EXPECT_EQ(engine().WalkerY, pellory::StartY);

    Restart();
    // Set after Restart and before StartGame, because the start is read while the game is being
    // set up.
    Games::WalkerStart = TPoint{900, 1250};
    StartGame(std::vector<gametest::MapLine>{FlatFloor});
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(engine().WalkerX, 900);
    EXPECT_EQ(engine().WalkerY, 1250);
    // The play goes on from there: the walker falls onto the floor below it,
    // walks right and the view follows it.
    Frames(30);
    // From 1250 the walker has 50 px to fall, and 30 frames are enough for it to have come to rest
    // at 1300.
    EXPECT_EQ(engine().WalkerY, 1300);
    Frames(10, gametest::Held({dx::isRight}));
    EXPECT_GT(engine().WalkerX, 900);
    // CameraX is the view's left edge, so half a view's width to the left of the walker keeps it
    // in the middle.
    EXPECT_EQ(Games::CameraX, engine().WalkerX - pellory::ViewWidth / 2);
}

// At INT32_MIN or INT32_MAX one more step in the wrong direction would overflow a signed integer,
// which is undefined in C++. The start must be kept unclamped; after the frames no position is
// compared, since running through them is the test.
TEST_F(GameTest, AStartAtTheEndsOfThePlaneIsPlayedWithoutFault) {
    const TPoint corners[] = {{INT32_MIN, INT32_MIN},
                              {INT32_MAX, INT32_MAX},
                              {INT32_MIN, INT32_MAX},
                              {INT32_MAX, INT32_MIN}};
    for (const TPoint& corner : corners) {
        SCOPED_TRACE(std::to_string(corner.X) + "," + std::to_string(corner.Y));
        Restart();
        Games::WalkerStart = corner;
        StartGame(std::vector<gametest::MapLine>{FlatFloor});
        EXPECT_EQ(engine().WalkerX, corner.X);
        EXPECT_EQ(engine().WalkerY, corner.Y);
        // Falling, walking and jumping at the edge: the sanitizers watch.
        Frames(5);
        Frames(5, gametest::Held({dx::isLeft, dx::isUp}));
        Frames(5, gametest::Held({dx::isRight}));
    }
}

// Gives each test a fresh directory tree and makes its "work" folder the working directory, so a
// plain "123.map" in a test means the player's own map, while program directories are made up
// elsewhere under root_.
class ShippedLevel : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X's in place with the name it chose.
        char name[] = "/tmp/pellory-shipped-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
        oldCwd_ = fs::current_path();
        fs::create_directories(root_ / "work");
        fs::current_path(root_ / "work");
    }
    void TearDown() override {
        // Go back before the tree is removed; otherwise the process would be left in a deleted
        // directory and the next test's current_path() would throw.
        fs::current_path(oldCwd_);
        std::error_code ec;
        // With the error code a failed clean-up does not throw. Links are removed themselves, not
        // followed.
        fs::remove_all(root_, ec);
    }
    // Makes an empty file along with its parent folders: the lookups are tested on what exists,
    // not on what a map holds.
    fs::path Touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "";
        return p;
    }
    fs::path root_;

private:
    fs::path oldCwd_;
};

TEST_F(ShippedLevel, TheInstalledLevelIsFoundFromTheProgramsDirectoryUnderAnyPrefix) {
    // <prefix>/games/pellory finds <prefix>/share/games/pellory/123.map.
    const fs::path games = root_ / "prefix" / "games";
    fs::create_directories(games);
    const fs::path installed = root_ / "prefix" / "share" / "games" / "pellory" / "123.map";
    // The installed place heads the list whether or not it exists; the next check shows that
    // finding needs the file as well.
    EXPECT_EQ(pellory::ShippedLevelPlaces(games).front(), installed);
    EXPECT_EQ(pellory::FindShippedLevel(games), std::nullopt);
    Touch(installed);
    EXPECT_EQ(pellory::FindShippedLevel(games), installed);
    EXPECT_EQ(pellory::DefaultMapToPlay(games), installed.string());
    // A 123.map in the working directory still comes first, whatever it is.
    fs::create_directory("123.map");
    // Even a folder of that name wins over the installed level, and the answer is the relative
    // name, not a full path.
    EXPECT_EQ(pellory::DefaultMapToPlay(games), "123.map");
}

// The installed place is reckoned from the parent of the program's directory, so for build/pellory
// it is build/share/games/pellory.
TEST_F(ShippedLevel, ABuildTreesLevelBesideTheProgramIsFoundAndNothingNamesTheInstalledPlace) {
    const fs::path build = root_ / "build" / "pellory";
    EXPECT_EQ(pellory::FindShippedLevel(build), std::nullopt);
    // Nothing anywhere: the installed place is what the game tries (and names).
    EXPECT_EQ(pellory::DefaultMapToPlay(build),
              (root_ / "build" / "share" / "games" / "pellory" / "123.map").string());
    Touch(build / "123.map");
    EXPECT_EQ(pellory::FindShippedLevel(build), build / "123.map");
    EXPECT_EQ(pellory::DefaultMapToPlay(build), (build / "123.map").string());
    // A broken link in the working directory is the working directory's map.
    fs::create_symlink(root_ / "nowhere", "123.map");
    // An ordinary existence test follows links and would call this one absent, so the lookup has
    // to notice the link itself. The level beside the program is still there and must lose.
    EXPECT_EQ(pellory::DefaultMapToPlay(build), "123.map");
}

// The journey's folder is found like the level: installed first, then beside
// the program; a file of that name is no folder of levels.
TEST_F(ShippedLevel, TheJourneysFolderIsFoundInstalledOrBesideTheProgram) {
    const fs::path games = root_ / "prefix" / "games";
    fs::create_directories(games);
    EXPECT_EQ(pellory::FindShippedJourney(games), std::nullopt);
    Touch(games / "journey");
    EXPECT_EQ(pellory::FindShippedJourney(games), std::nullopt);
    fs::remove(games / "journey");
    fs::create_directories(games / "journey");
    EXPECT_EQ(pellory::FindShippedJourney(games), games / "journey");
    const fs::path installed = root_ / "prefix" / "share" / "games" / "pellory" / "journey";
    fs::create_directories(installed);
    // Both folders exist by now, so this is the check that fixes their order.
    EXPECT_EQ(pellory::FindShippedJourney(games), installed);
    EXPECT_EQ(pellory::FindShippedJourney({}), std::nullopt);
}

TEST(ShippedLevelProgram, TheRunningProgramsDirectoryIsKnown) {
    const fs::path dir = pellory::ProgramDirectory();
    // Checked first, since an empty path joined with the name below would look in the working
    // directory instead.
    ASSERT_FALSE(dir.empty());
    // Ties the test to the name of its own executable: if the program is renamed, this name must
    // change with it.
    EXPECT_TRUE(fs::is_regular_file(dir / "game_tests"));
}

} // namespace
