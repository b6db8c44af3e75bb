// SPDX-License-Identifier: GPL-3.0-or-later
// The journey's level descriptions, the finishability check on small
// hand-made levels, and the player's progress file.
#include "finishable.h"
#include "journey_level.h"
#include "journey_progress.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using journey::DescriptionError;
using journey::LevelDescription;

// A folder of its own for each test, so tests can run side by side.
class Scratch {
public:
    // The process id keeps two runs of the same test apart. Ids are reused, though, so a folder
    // left by an earlier run is cleared before the new one is made.
    Scratch() {
        const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::temp_directory_path() /
                ("pellory-journey-" + std::string(t->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // Takes the error_code form because an exception leaving a destructor would end the whole test
    // program.
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& Name) const { return path_ / Name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Binary mode keeps zero bytes and line ends as given. The stream is a temporary that closes at
// the end of the statement, so the file is complete when this returns.
void Write(const fs::path& P, const std::string& Text) {
    std::ofstream(P, std::ios::binary | std::ios::trunc) << Text;
}

const char* const Good = "# a comment\n"
                         "pellory-level 1\n"
                         "\n"
                         "name  The Meadow \n"
                         "start 160,1206\n"
                         "exit 3000,1200\n"
                         "fruit 500,1100\n"
                         "fruit -20,7\n"
                         "checkpoint 1200,1100\r\n";

// Comments and blank lines count toward Line although they hold no data. The expected spots are
// built without a line, so these comparisons rely on Spot's equality leaving Line out.
TEST(Description, ReadsWhatItWritesAndKeepsEachPointsLine) {
    const LevelDescription d = journey::ParseDescription(Good, "a.level");
    EXPECT_EQ(d.Name, "The Meadow");
    EXPECT_EQ(d.Start, (journey::Spot{160, 1206}));
    EXPECT_EQ(d.Exit, (journey::Spot{3000, 1200}));
    ASSERT_EQ(d.Fruit.size(), 2u);
    EXPECT_EQ(d.Fruit[1], (journey::Spot{-20, 7}));
    EXPECT_EQ(d.Fruit[1].Line, 8);
    ASSERT_EQ(d.Checkpoints.size(), 1u);
    EXPECT_EQ(d.Checkpoints[0].Line, 9);
    const LevelDescription again = journey::ParseDescription(journey::WriteDescription(d), "b");
    EXPECT_EQ(journey::WriteDescription(again), journey::WriteDescription(d));
    EXPECT_EQ(again.Name, d.Name);
    EXPECT_EQ(again.Fruit, d.Fruit);
}

TEST(Description, EachFaultNamesTheFileAndLine) {
    const std::string head = "pellory-level 1\nname N\nstart 1,2\nexit 3,4\n";
    // Error is only the beginning of the expected message. Cases about something absent expect no
    // line number, and the one with a zero byte gives its length of 10, since a plain literal
    // would end at that byte.
    struct Case {
        std::string Text;
        std::string Error;
    } cases[] = {
        {"", "f.level: empty"},
        {"name N\n", "f.level:1: not a level description"},
        {"pellory-level 2\n", "f.level:1: version '2'"},
        {"pellory-level 1\nname N\nstart 1,2\n", "f.level: no exit line"},
        {"pellory-level 1\nstart 1,2\nexit 1,2\n", "f.level: no name line"},
        {head + "goal 5,5\n", "f.level:5: 'goal' is not understood"},
        {head + "fruit 5\n", "f.level:5: fruit wants X,Y"},
        {head + "fruit 5,x\n", "f.level:5: fruit wants X,Y"},
        {head + "fruit 1,99999999999\n", "f.level:5: fruit wants X,Y"},
        {head + "exit 3,4\n", "f.level:5: a second exit"},
        {head + "name M\n", "f.level:5: a second name"},
        {head + std::string(300, 'x') + "\n", "f.level:5: line longer than 200"},
        {head + std::string("fruit 1,\0\n", 10), "f.level:5: not text"},
        {"pellory-level 1\nname \x01\n", "f.level:2: the name may hold only printable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            journey::ParseDescription(c.Text, "f.level");
            // Reached only if the parser did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const DescriptionError& e) {
            // rfind with position 0 can match only at the very start, which makes this a test for
            // a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.Error, 0), 0u) << e.what();
        }
    }
    std::string many = head;
    // The <= makes one fruit more than the limit, so the last line is the one refused.
    for (std::size_t i = 0; i <= journey::MaxFruit; ++i) {
        many += "fruit 1,1\n";
    }
    EXPECT_THROW(journey::ParseDescription(many, "f"), DescriptionError);
}

// The second save goes into a folder that does not exist, so it has to fail with a message naming
// the path. The final count then shows that the first save left one file in the folder and nothing
// else.
TEST(Description, IsSavedWholeOrNotAtAll) {
    Scratch dir;
    LevelDescription d = journey::ParseDescription(Good, "a.level");
    journey::SaveDescriptionFile(dir / "a.level", d);
    const LevelDescription back = journey::ReadDescriptionFile(dir / "a.level");
    EXPECT_EQ(journey::WriteDescription(back), journey::WriteDescription(d));
    EXPECT_EQ(back.Fruit[1].Line, 6); // lines as written: version, name, start, exit, fruit
    try {
        journey::SaveDescriptionFile(dir / "no-folder" / "a.level", d);
        ADD_FAILURE() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no-folder/a.level"), std::string::npos) << e.what();
    }
    // Nothing is left beside the saved file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST(Description, OnlyASmallRegularFileIsRead) {
    Scratch dir;
    // One byte over the limit, and made of '#', so no line in it could be taken for data.
    Write(dir / "big.level", std::string(journey::MaxDescriptionBytes + 1, '#'));
    fs::create_directory(dir / "dir.level");
    // Opening a pipe for plain reading waits for a writer, and none ever comes here, so this case
    // also shows that the reader does not hang.
    ASSERT_EQ(::mkfifo((dir / "pipe.level").c_str(), 0600), 0);
    // Whatever the reason for refusing, the error has to arrive as a DescriptionError that names
    // the full path.
    for (const char* name : {"missing.level", "big.level", "dir.level", "pipe.level"}) {
        SCOPED_TRACE(name);
        try {
            journey::ReadDescriptionFile(dir / name);
            ADD_FAILURE() << "read";
        } catch (const DescriptionError& e) {
            EXPECT_NE(std::string(e.what()).find((dir / name).string()), std::string::npos)
                << e.what();
        }
    }
}

std::vector<uint8_t> Level(const std::vector<MapRecord>& Lines) {
    return EncodeMapRecords(Lines);
}

// A ground between two walls, and beyond the right one a ledge of its own.
const std::vector<MapRecord> Walled = {
    {0, 400, 800, 400, 0, 0, 0},    {20, 0, 20, 400, 0, 0, 0},   {780, 0, 780, 400, 0, 0, 0},
    {850, 400, 1000, 400, 0, 0, 0}, {850, 0, 850, 400, 0, 0, 0}, {1000, 0, 1000, 400, 0, 0, 0},
};

TEST(Description, APointOutsideTheLevelIsRefusedAtItsLine) {
    const auto map = Level(Walled);
    const journey::Extent area = journey::LevelExtent(map);
    EXPECT_EQ(area.Right, 1032);
    EXPECT_EQ(area.Bottom, 400);
    const LevelDescription d = journey::ParseDescription(
        "pellory-level 1\nname N\nstart 100,390\nexit 700,400\nfruit 1040,100\n", "f.level");
    try {
        journey::CheckInside(d, area, "f.level");
        ADD_FAILURE() << "accepted";
    } catch (const DescriptionError& e) {
        EXPECT_EQ(e.Line, 5);
        EXPECT_NE(std::string(e.what()).find("fruit 1040,100 is outside the level"),
                  std::string::npos)
            << e.what();
    }
}

// The walls at x 780 and 850 close off the ledge, so the second checkpoint can neither be reached
// nor lead to the flag. The second fruit hangs 300 above the ground.
TEST(Finishable, TheRouteToTheFlagEndsTouchingItAndUnreachableSpotsAreNamed) {
    const auto map = Level(Walled);
    const LevelDescription d = journey::ParseDescription("pellory-level 1\nname N\n"
                                                         "start 100,390\nexit 700,400\n"
                                                         "fruit 300,340\n" // on the way
                                                         "fruit 600,100\n" // above every jump
                                                         "checkpoint 400,400\n"
                                                         "checkpoint 900,400\n", // walled off
                                                         "f.level");
    const journey::FinishReport r = journey::CheckFinishable(map, d, "f.level");
    EXPECT_TRUE(r.ExitReached);
    EXPECT_FALSE(r.Truncated);
    EXPECT_EQ(r.FruitReached, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.CheckpointReached, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.ExitFromCheckpoint, (std::vector<bool>{true, false}));
    // One problem for the fruit and two for the checkpoint at 900: it is not reached, and the flag
    // is not reached from it. They come in the order CheckFinishable works through the spots.
    ASSERT_EQ(r.Problems.size(), 3u);
    EXPECT_EQ(r.Problems[0].rfind("fruit 600,100 (f.level:6): cannot be collected: the walker "
                                  "stands on the floor below it, line 0",
                                  0),
              0u)
        << r.Problems[0];
    EXPECT_EQ(r.Problems[1].rfind("checkpoint 900,400 (f.level:8): is not reached: the floor "
                                  "below it, line 3, is never stood on",
                                  0),
              0u)
        << r.Problems[1];
    EXPECT_EQ(
        r.Problems[2].rfind("checkpoint 900,400 (f.level:8): the flag is not reached from it", 0),
        0u)
        << r.Problems[2];

    // The par is the route's length, and played through the engine the
    // route's last frame, and no frame before it, touches the flag.
    ASSERT_EQ(static_cast<std::int64_t>(r.Route.size()), r.Par);
    // Starts from the same point as the search, so the recorded inputs should retrace the same
    // path.
    reach::Game g(map, reach::Point{d.Start.X, d.Start.Y});
    const reach::Box flag = journey::Targets(d)[0];
    std::size_t touched = 0;
    for (std::size_t i = 0; i < r.Route.size(); ++i) {
        // The camera is read before the frame moves it, because WalkerTouches takes its position
        // from both before and after the frame.
        const int32_t cx = g.CameraX, cy = g.CameraY;
        g.Frame(r.Route[i]);
        if (reach::WalkerTouches(g.Engine, cx, cy, g.CameraX, g.CameraY, flag)) {
            touched = i + 1;
            break;
        }
    }
    // touched counts frames from 1 and stays 0 if the flag is never met, so both an early touch
    // and a missing one fail here.
    EXPECT_EQ(touched, r.Route.size());
    // Walking right, about (700 - 16 - 100 - 36) / 5 frames; the shortest found.
    EXPECT_LT(r.Par, 130);
}

// The flag stands on the ledge between x 850 and 1000, beyond the wall at 780. Par has to stay at
// -1, because CheckFinishable sets it only when the exit is reached.
TEST(Finishable, AFlagBehindAWallIsNotReached) {
    const auto map = Level(Walled);
    const LevelDescription d = journey::ParseDescription(
        "pellory-level 1\nname N\nstart 100,390\nexit 950,400\n", "f.level");
    const journey::FinishReport r = journey::CheckFinishable(map, d, "f.level");
    EXPECT_FALSE(r.ExitReached);
    EXPECT_EQ(r.Par, -1);
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_NE(r.Problems[0].find("exit 950,400 (f.level:4): the flag is not reached from the "
                                 "start: the floor below it, line 3, is never stood on"),
              std::string::npos)
        << r.Problems[0];
}

// Level is filled with an empty description because MatchLevels skips entries without one. The map
// and its path stay unset, since the progress functions do not read them.
journey::JourneyEntry Entry(const std::string& Id, std::uint64_t Identity) {
    journey::JourneyEntry e;
    e.Id = Id;
    e.Identity = Identity;
    e.Level = LevelDescription{};
    return e;
}

// Follows one set of records from an empty journey through two finishes to a file and back.
TEST(Progress, RecordsBestsOpensTheNextAndSurvivesAFile) {
    Scratch dir;
    const std::vector<journey::JourneyEntry> levels = {Entry("01-a", 11), Entry("02-b", 22),
                                                       Entry("03-c", 33)};
    journey::Progress p;
    EXPECT_TRUE(journey::IsOpen(p, levels, 0));
    EXPECT_FALSE(journey::IsOpen(p, levels, 1));
    EXPECT_TRUE(journey::RecordFinish(p, levels[0], 900, 2, 3).NewBestTime);
    // Slower than the first finish, but with more fruit and fewer falls: each best is kept on its
    // own, so the records end as 900, 4 and 1, taken from two different runs.
    EXPECT_FALSE(journey::RecordFinish(p, levels[0], 1000, 4, 1).NewBestTime);
    // This reference points into p's list and holds only because no new level is recorded after
    // it.
    const journey::LevelRecord& r = *p.Find("01-a");
    EXPECT_EQ(r.BestFrames, 900);
    EXPECT_EQ(r.MostFruit, 4);
    EXPECT_EQ(r.FewestFalls, 1);
    EXPECT_TRUE(journey::IsOpen(p, levels, 1));
    EXPECT_FALSE(journey::IsOpen(p, levels, 2));

    // Neither "data" nor "pellory" exists yet, so the save also has to create the folders.
    const fs::path file = dir / "data/pellory/progress.txt";
    journey::SaveProgress(file, p);
    const journey::LoadedProgress back = journey::LoadProgress(file);
    EXPECT_TRUE(back.Note.empty());
    EXPECT_EQ(back.Records, p);
    // A file that is absent is a fresh journey and not a fault, so no note is expected.
    const journey::LoadedProgress none = journey::LoadProgress(dir / "none.txt");
    EXPECT_TRUE(none.Records.Levels.empty());
    EXPECT_TRUE(none.Note.empty()) << none.Note;
}

// Only 01-a changes identity, from 11 to 12. Its bests must go while its finish stays, and 02-b,
// still 22, must keep its 500 frames.
TEST(Progress, AChangedLevelKeepsOnlyThatItWasFinished) {
    const std::vector<journey::JourneyEntry> before = {Entry("01-a", 11), Entry("02-b", 22)};
    journey::Progress p;
    journey::RecordFinish(p, before[0], 900, 2, 0);
    journey::RecordFinish(p, before[1], 500, 1, 0);
    const std::vector<journey::JourneyEntry> after = {Entry("01-a", 12), Entry("02-b", 22)};
    journey::MatchLevels(p, after);
    EXPECT_EQ(*p.Find("01-a"), (journey::LevelRecord{"01-a", 12, true}));
    EXPECT_EQ(p.Find("02-b")->BestFrames, 500);
    // The changed level still counts as finished, so the one after it stays open.
    EXPECT_TRUE(journey::IsOpen(p, after, 1));
}

TEST(Progress, AnUnusableFileIsKeptAsideAndTheJourneyStartsAfresh) {
    Scratch dir;
    // The identity is 11 in hex. This text has to parse, or the cases built from it below would
    // fail for the wrong reason.
    const std::string good = "pellory-progress 1\nlevel 01-a identity 000000000000000b finished "
                             "yes best-frames 900 most-fruit 2 fewest-falls 0\n";
    EXPECT_EQ(journey::ParseProgress(good).Levels.size(), 1u);
    const std::string bad[] = {
        "",
        "pellory-progress 2\n",
        "pellory-progress 1\nlevel 01-a identity zz finished yes best-frames 9 most-fruit 2 "
        "fewest-falls 0\n",
        "pellory-progress 1\nlevel 01-a\n",
        good + good,
        std::string(journey::MaxProgressBytes + 1, '\n'),
    };
    int n = 0;
    for (const std::string& text : bad) {
        SCOPED_TRACE(n);
        // Each case gets its own file name, so each one is moved to ".broken-1".
        const fs::path file = dir / ("p" + std::to_string(n++) + ".txt");
        Write(file, text);
        const journey::LoadedProgress l = journey::LoadProgress(file);
        EXPECT_TRUE(l.Records.Levels.empty());
        EXPECT_NE(l.Note.find(file.string()), std::string::npos) << l.Note;
        EXPECT_EQ(l.MovedTo, file.string() + ".broken-1");
        EXPECT_FALSE(fs::exists(file));
        std::ifstream kept(l.MovedTo, std::ios::binary);
        // Compares the whole contents, to show that the file was moved and not rewritten.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), text);
    }
    // A second broken file does not overwrite the first one kept.
    const fs::path file = dir / "p0.txt";
    // p0.txt.broken-1 is still there from the first case in the loop, so this file has to take the
    // next number.
    Write(file, "junk");
    EXPECT_EQ(journey::LoadProgress(file).MovedTo, file.string() + ".broken-2");
}

// 61 frames are 101.67 hundredths, and the fraction is dropped, giving 0:01.01. A negative count
// is how a level without a time is shown.
TEST(Progress, TimeIsShownInMinutesSecondsAndHundredths) {
    EXPECT_EQ(journey::FramesAsTime(0), "0:00.00");
    EXPECT_EQ(journey::FramesAsTime(61), "0:01.01");
    EXPECT_EQ(journey::FramesAsTime(60 * 75 + 30), "1:15.50");
    EXPECT_EQ(journey::FramesAsTime(-1), "--:--.--");
}

} // namespace
