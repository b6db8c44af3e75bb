// SPDX-License-Identifier: GPL-3.0-or-later
// The level's journey description in the editor's document: spots placed,
// moved, deleted and renamed as undo steps; saved with the map, both files or
// neither; read beside the map on open, and a bad one kept out and left alone.
#include "finishable.h"
#include "level_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Tests that save and open files run on this fixture, each in its own folder. Those under
// LevelSpots use no files and need no fixture.
class SpotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together keep test processes that run side by side
        // out of each other's folders.
        dir = fs::temp_directory_path() /
              ("leveldoc-spots-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by a run that never reached TearDown
        // is cleared first. Its old files would upset the checks on which files exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Entries cannot be removed from a folder without write permission, so the owner's rights
        // come back first. Both calls take the error code, so a failed clean-up does not throw out
        // of TearDown.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // The bytes come back unchanged. A file that cannot be opened reads as an empty string rather
    // than as a failure.
    static std::string Read(const fs::path& P) {
        std::ifstream in(P, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Write(const fs::path& P, const std::string& Text) {
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before the next call reads it.
        std::ofstream(P, std::ios::binary | std::ios::trunc) << Text;
    }
    fs::path dir;
};

TEST(LevelSpots, NewLevelHasAStartAndAnExitThatTheCheckFindsFinishable) {
    leveldoc::LevelDocument doc;
    doc.New();
    ASSERT_TRUE(doc.Spots());
    const auto description = doc.Spots()->Description();
    ASSERT_TRUE(description);
    EXPECT_TRUE(doc.SpotProblems().empty());
    const journey::FinishReport report =
        journey::CheckFinishable(EncodeMapRecords(doc.Records()), *description);
    // The message after << is evaluated only when the check fails, so front() is not called on the
    // empty list of a finishable level.
    EXPECT_TRUE(report.Finishable()) << report.Problems.front();
    EXPECT_GT(report.Par, 0);
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.CanUndo());
}

TEST(LevelSpots, SpotEditsAreUndoStepsAndTheLastSpotGoneMakesAPlainMap) {
    leveldoc::LevelDocument doc;
    doc.NewEmpty();
    // This edit lies below the six spot steps in the undo history and shows later that undoing
    // those stops short of it.
    doc.AddLine({0, 1280, 800, 1280, 0, 1280, 0});
    ASSERT_FALSE(doc.Spots());
    // The first spot placed brings the description into being, with a default name and no start.
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Exit, {700, 1280}));
    ASSERT_TRUE(doc.Spots());
    EXPECT_EQ(doc.Spots()->Name, "New level");
    EXPECT_FALSE(doc.Spots()->Start);
    EXPECT_EQ(doc.SpotProblems().size(), 1u) << "no start yet";
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Fruit, {300, 1250}));
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Fruit, {400, 1250}));
    // Index 0 is the fruit at 300, which moves to 320; index 1 is the one at 400, which goes. That
    // leaves only {320, 1240}.
    ASSERT_TRUE(doc.MoveSpot({leveldoc::SpotKind::Fruit, 0}, {320, 1240}));
    ASSERT_TRUE(doc.DeleteSpot({leveldoc::SpotKind::Fruit, 1}));
    // Typing a name is one step.
    ASSERT_TRUE(doc.SetLevelName("T"));
    ASSERT_TRUE(doc.SetLevelName("Tw"));
    ASSERT_TRUE(doc.SetLevelName("Two"));
    // A refused name returns false and adds no step: the first Undo below goes straight from "Two"
    // to "New level".
    EXPECT_FALSE(doc.SetLevelName("")) << "refused: empty";
    EXPECT_FALSE(doc.SetLevelName("caf\xc3\xa9")) << "refused: not ASCII";
    EXPECT_EQ(doc.UndoText(), "Rename the level");
    // Taken by value, because the undo steps below change the document's own spots.
    const leveldoc::LevelSpots edited = *doc.Spots();
    EXPECT_EQ(edited.Fruit, (std::vector<journey::Spot>{{320, 1240}}));

    doc.Undo(); // the name
    EXPECT_EQ(doc.Spots()->Name, "New level");
    doc.Undo(); // the delete
    EXPECT_EQ(doc.Spots()->Fruit.size(), 2u);
    doc.Undo(); // the move
    EXPECT_EQ(doc.Spots()->Fruit[0], (journey::Spot{300, 1250}));
    // These two take away the fruit at 400, then the one at 300.
    doc.Undo();
    doc.Undo();
    doc.Undo(); // the exit: a plain map again
    EXPECT_FALSE(doc.Spots());
    EXPECT_EQ(doc.Count(), 1) << "the line edit before stays";
    // Six redos match the six undos: exit, two fruits, move, delete, and the three name calls as
    // one.
    for (int i = 0; i < 6; ++i) {
        doc.Redo();
    }
    EXPECT_EQ(*doc.Spots(), edited);

    // Deleting every spot leaves no description behind.
    ASSERT_TRUE(doc.DeleteSpot({leveldoc::SpotKind::Fruit, 0}));
    ASSERT_TRUE(doc.DeleteSpot({leveldoc::SpotKind::Exit, 0}));
    EXPECT_FALSE(doc.Spots());
    // With no description left, a delete is refused by its return value.
    EXPECT_FALSE(doc.DeleteSpot({leveldoc::SpotKind::Exit, 0}));
}

TEST(LevelSpots, PickingFindsTheSpotWhosePictureIsUnderThePoint) {
    leveldoc::LevelDocument doc;
    doc.New();
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Fruit, {600, 1200}));
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Checkpoint, {900, 1280}));
    // The exit's place is read from the new level, so the test does not depend on where New puts
    // it.
    const journey::Spot exit = *doc.Spots()->Exit;
    EXPECT_EQ(doc.SpotAt(exit.X, exit.Y - 10), (leveldoc::SpotRef{leveldoc::SpotKind::Exit, 0}));
    EXPECT_EQ(doc.SpotAt(610, 1210), (leveldoc::SpotRef{leveldoc::SpotKind::Fruit, 0}));
    EXPECT_EQ(doc.SpotAt(900, 1250), (leveldoc::SpotRef{leveldoc::SpotKind::Checkpoint, 0}));
    // Y grows downwards: 30 above the checkpoint's point hits its picture, 20 below misses. Two
    // below, next, is a hit only through the slack of 4.
    EXPECT_FALSE(doc.SpotAt(900, 1300));
    EXPECT_TRUE(doc.SpotAt(900, 1282, 4)) << "within the slack";
}

TEST_F(SpotsTest, SaveWritesBothFilesAndOpenReadsThemBack) {
    leveldoc::LevelDocument doc;
    doc.New();
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Checkpoint, {900, 1280}));
    ASSERT_TRUE(doc.SetLevelName("Greens"));
    const fs::path map = dir / "greens.map";
    doc.Save(map.string());
    EXPECT_FALSE(doc.Modified());
    // Read with the journey reader rather than the document, so the file itself is checked. Its
    // name is the map's with the extension changed.
    const journey::LevelDescription read = journey::ReadDescriptionFile(dir / "greens.level");
    EXPECT_EQ(read.Name, "Greens");
    EXPECT_EQ(read.Checkpoints, (std::vector<journey::Spot>{{900, 1280}}));
    // The game reads the pair as a journey level.
    EXPECT_EQ(journey::ReadJourneyLevel(map).Error, "");

    leveldoc::LevelDocument again;
    again.Open(map.string());
    EXPECT_EQ(again.DescriptionProblem(), "");
    ASSERT_TRUE(again.Spots());
    EXPECT_EQ(*again.Spots(), *doc.Spots());

    // Without spots, the level is saved as a plain map and the description
    // it had goes with them.
    ASSERT_TRUE(again.DeleteSpot({leveldoc::SpotKind::Checkpoint, 0}));
    ASSERT_TRUE(again.DeleteSpot({leveldoc::SpotKind::Exit, 0}));
    ASSERT_TRUE(again.DeleteSpot({leveldoc::SpotKind::Start, 0}));
    again.Save(map.string());
    EXPECT_FALSE(fs::exists(dir / "greens.level"));
}

TEST_F(SpotsTest, WhenTheDescriptionCannotBeWrittenTheMapIsPutBack) {
    const fs::path map = dir / "level.map";
    leveldoc::LevelDocument old;
    old.NewEmpty();
    // One line at 500 makes this map differ from the new level's, so the comparison below can tell
    // the old map from one written over it.
    old.AddLine({0, 500, 300, 500, 0, 500, 0});
    old.Save(map.string());
    const std::string before = Read(map);

    leveldoc::LevelDocument doc;
    doc.New();
    // A folder where the description goes: its rename fails after the map's.
    fs::create_directories(dir / "level.level");
    // A file inside keeps the folder from being removed as an empty one.
    Write(dir / "level.level" / "keep", "x");
    try {
        doc.Save(map.string(), true);
        // FAIL returns from the test rather than throwing, so the catch below does not swallow it.
        FAIL() << "saved";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("the map was left as it was"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Read(map), before);
    EXPECT_TRUE(doc.Modified() || doc.FilePath().empty());
    EXPECT_EQ(doc.FilePath(), "");

    // A new map beside which the description fails: no map left either.
    const fs::path fresh = dir / "fresh.map";
    fs::create_directories(dir / "fresh.level");
    Write(dir / "fresh.level" / "keep", "x");
    EXPECT_THROW(doc.Save(fresh.string(), true), std::runtime_error);
    // There was no earlier map to put back here, so the one just written has to go.
    EXPECT_FALSE(fs::exists(fresh));
    for (const auto& e : fs::directory_iterator(dir)) {
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
        EXPECT_EQ(e.path().string().find("XXXX"), std::string::npos) << e.path();
    }
}

TEST_F(SpotsTest, ABadDescriptionIsSaidWithItsLineTheMapOpensAndSaveLeavesItUnlessTold) {
    leveldoc::LevelDocument plain;
    plain.New();
    const fs::path map = dir / "bad.map";
    plain.Save(map.string());
    const std::string bad = "pellory-level 1\nname B\nstart 10,10\ngoal 3,3\n";
    Write(dir / "bad.level", bad);

    leveldoc::LevelDocument doc;
    doc.Open(map.string());
    EXPECT_EQ(doc.Count(), plain.Count());
    EXPECT_FALSE(doc.Spots());
    EXPECT_NE(doc.DescriptionProblem().find("bad.level:4: 'goal' is not understood"),
              std::string::npos)
        << doc.DescriptionProblem();

    // A plain map saved: the bad file stays as it was.
    ASSERT_TRUE(doc.AddLine({2000, 900, 2100, 900, 2000, 900, 0}));
    doc.Save(map.string());
    EXPECT_EQ(Read(dir / "bad.level"), bad);

    // A description to write: refused in words, nothing written.
    const std::string mapBefore = Read(map);
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Start, {160, 1000}));
    // Both spots are needed: a start alone would be refused for want of an exit, not for the
    // unread file.
    ASSERT_TRUE(doc.PlaceSpot(leveldoc::SpotKind::Exit, {1600, 1280}));
    try {
        doc.Save(map.string());
        FAIL() << "saved over the unread description";
    } catch (const leveldoc::UnreadDescriptionError& e) {
        EXPECT_NE(std::string(e.what()).find("bad.level is not a description"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Read(dir / "bad.level"), bad);
    EXPECT_EQ(Read(map), mapBefore);
    EXPECT_TRUE(doc.Modified());
    // Told to replace it: both written.
    doc.Save(map.string(), true);
    EXPECT_EQ(journey::ReadDescriptionFile(dir / "bad.level").Start, (journey::Spot{160, 1000}));
    EXPECT_EQ(doc.DescriptionProblem(), "");
}

TEST_F(SpotsTest, AStartWithoutAnExitIsNotSavedAndACopyForTheGameTakesAnotherStart) {
    leveldoc::LevelDocument doc;
    doc.New();
    ASSERT_TRUE(doc.DeleteSpot({leveldoc::SpotKind::Exit, 0}));
    const fs::path map = dir / "half.map";
    try {
        doc.Save(map.string());
        FAIL() << "saved";
    } catch (const leveldoc::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("a start but no exit"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(map));
    // The failed save left the undo history usable; this brings the exit back, so the level can be
    // written.
    doc.Undo();
    doc.SaveCopy((dir / "copy.map").string(), journey::Spot{500, 1200});
    const journey::LevelDescription copy = journey::ReadDescriptionFile(dir / "copy.level");
    EXPECT_EQ(copy.Start, (journey::Spot{500, 1200}));
    EXPECT_EQ(doc.Spots()->Start->X, pellory::StartX) << "the document keeps its own";
    // SaveCopy does not make the copy's path the document's own.
    EXPECT_EQ(doc.FilePath(), "");
}

} // namespace
