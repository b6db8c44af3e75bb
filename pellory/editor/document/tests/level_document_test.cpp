// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's document, headless: open and save, edits through one undo
// history, the links as the game's loader makes them, the platforms kept at
// their positions, picking by the engine's rule.
#include "game_frame.h"
#include "game_setup.h"
#include "level_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using leveldoc::EditResult;
using leveldoc::LevelDocument;
using leveldoc::Platform;
using leveldoc::Record;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that can't be opened gives an empty vector here, not an error, so a test that compares
// contents must know by other means that the file exists.
Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed when this statement ends and the file is
// complete on return. Opening truncates, so a shorter content leaves no tail of an earlier one,
// and an empty vector makes an empty file.
void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Owns a fresh directory for as long as the object lives. Tests declare it first, so whatever they
// write goes away at the end, also when an ASSERT returns early.
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and
        // not a pointer to a string literal.
        char name[] = "/tmp/leveldoc-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~Scratch() {
        // With an error code, remove_all reports trouble instead of throwing; an exception leaving
        // a destructor would end the whole test run. Symbolic links inside are removed themselves,
        // not followed, which matters for the links to devices and maps that some tests create.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    fs::path Path;
};

/// A level of n distinct flat floors; line i is tagged by its TileX = i.
std::vector<Record> Floors(int n) {
    std::vector<Record> out;
    for (int i = 0; i < n; ++i) {
        out.push_back({i * 40, 500, i * 40 + 32, 500, i, 500, 0});
    }
    return out;
}

/// A document holding those records (opened from a map file, as a user would).
void Load(LevelDocument& Doc, const std::vector<Record>& Records) {
    // The directory is removed when this function returns, so the document goes on with a FilePath
    // whose file no longer exists. A test that needs the file on disk saves the document to a
    // directory of its own first.
    Scratch dir;
    WriteBytes(dir.Path / "level.map", EncodeMapRecords(Records));
    Doc.Open(dir.Path / "level.map");
}

/// Tags (TileX) of the records, to read an order at a glance.
std::vector<int32_t> Tags(const LevelDocument& Doc) {
    std::vector<int32_t> out;
    for (const Record& r : Doc.Records()) {
        out.push_back(r.TileX);
    }
    return out;
}

TEST(LevelDocument, OpenAndSaveWithoutEditsGiveTheSameBytes) {
    Scratch dir;
    LevelDocument doc;
    doc.Open(PELLORY_LEVEL_MAP);
    EXPECT_FALSE(doc.Modified());
    // The platforms sit at positions 179 and 180, so 181 is the smallest count that has both.
    EXPECT_GE(doc.Count(), 181);
    doc.Save(dir.Path / "copy.map");
    EXPECT_EQ(ReadBytes(dir.Path / "copy.map"), ReadBytes(PELLORY_LEVEL_MAP));
    // Saving under another name makes that name the document's own path from then on.
    EXPECT_EQ(doc.FilePath(), (dir.Path / "copy.map").string());
}

TEST(LevelDocument, BadMapsFailWithTheGamesErrorsAndLeaveTheDocumentAsItWas) {
    Scratch dir;
    // One record more than the game can hold, all bytes zero. The round brackets matter: with
    // braces this would be a list of two bytes instead of a size and a fill value.
    const Bytes tooMany((CLines::LineCapacity + 1) * CLines::RecordSize, 0);
    WriteBytes(dir.Path / "too-many.map", tooMany);
    fs::create_directory(dir.Path / "a-directory.map");
    // Reading this to its end would never finish, so the document has to look at what the link
    // leads to before it reads.
    fs::create_symlink("/dev/zero", dir.Path / "endless.map");
    struct Case {
        const char* Name;
        const char* Error;
    } cases[] = {{"missing.map", "File not found"},
                 {"too-many.map", "Range check error"},
                 {"endless.map", "endless.map is a character device, not a map file"},
                 {"a-directory.map", "File access denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LevelDocument doc;
        // Three floors are loaded before the attempt, so that a document left alone can be told
        // from one that was emptied.
        Load(doc, Floors(3));
        const std::string before = doc.FilePath();
        try {
            doc.Open(dir.Path / c.Name);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            // The game's own words, or (for what is no file) the editor's.
            EXPECT_TRUE(std::string(e.what()) == c.Error ||
                        std::string(e.what()).ends_with(std::string(c.Error) +
                                                        ": the editor opens and saves regular "
                                                        "files only."))
                << e.what();
        }
        // The records, the line set built from them and the path are three separate pieces of
        // state. A failed Open must replace none of them, so each is compared.
        EXPECT_EQ(Tags(doc), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_EQ(doc.Lines().LineCount, 3);
        EXPECT_EQ(doc.FilePath(), before);
    }
}

TEST(LevelDocument, EditsUndoAndRedoThroughOneHistory) {
    LevelDocument doc;
    Load(doc, Floors(4));
    const std::vector<Record> original = doc.Records();
    int changes = 0;
    // Counts the notifications: the four accepted edits must give exactly four, so deleting two
    // lines counts once.
    doc.Changed = [&changes] { ++changes; };

    ASSERT_TRUE(doc.AddLine({0, 0, 32, 0, 99, 0, 1}));
    Record moved = doc.Records()[1];
    moved.X1 = 7;
    ASSERT_TRUE(doc.SetRecord(1, moved));
    ASSERT_TRUE(doc.DeleteLines({0, 2}));
    ASSERT_TRUE(doc.MoveLine(0, +1));
    EXPECT_EQ(Tags(doc), (std::vector<int32_t>{3, 1, 99}));
    EXPECT_EQ(doc.Records()[1].X1, 7);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(doc.HistoryTexts(), (std::vector<std::string>{"Add line 4", "Change line 1",
                                                            "Delete 2 lines", "Lower line 0"}));
    const std::vector<Record> edited = doc.Records();

    for (int i = 0; i < 4; ++i) {
        doc.Undo();
    }
    EXPECT_EQ(doc.Records(), original);
    EXPECT_FALSE(doc.Modified()) << "back at the opened state";
    // The next step to redo is the one undone last, which is the first edit made.
    EXPECT_EQ(doc.RedoText(), "Add line 4");
    for (int i = 0; i < 4; ++i) {
        doc.Redo();
    }
    EXPECT_EQ(doc.Records(), edited);
    EXPECT_FALSE(doc.CanRedo());

    // A new edit after an undo drops the redo branch; a refused edit records nothing.
    doc.Undo();
    ASSERT_TRUE(doc.AddLine({1, 1, 2, 2, 0, 0, 0}));
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_FALSE(doc.SetRecord(0, doc.Records()[0]));
    EXPECT_FALSE(doc.MoveLine(0, -1));
    EXPECT_EQ(doc.HistoryTexts().size(), 4u);
}

// Modified compares the place in the history with the place of the last save, not with the state
// the file was opened in. That is why undoing back to the opened records after a save counts as a
// change.
TEST(LevelDocument, TheModifiedMarkFollowsTheSavedState) {
    Scratch dir;
    LevelDocument doc;
    Load(doc, Floors(2));
    doc.AddLine({0, 0, 1, 1, 0, 0, 0});
    doc.Save(dir.Path / "a.map");
    EXPECT_FALSE(doc.Modified());
    doc.Undo();
    EXPECT_TRUE(doc.Modified());
    doc.Redo();
    EXPECT_FALSE(doc.Modified());
    // Undo past the save and take another way: no state matches the file,
    // not even the new edit, which stands as many steps in as the saved one
    // did (a window would otherwise close without asking and lose it).
    doc.Undo();
    doc.AddLine({5, 5, 6, 6, 0, 0, 0});
    EXPECT_TRUE(doc.Modified());
    // The saved state was on the redo branch that the new line dropped, so no undo or redo leads
    // to it any more. The document now holds the two opened floors while a.map holds three lines,
    // so the mark must stay on.
    doc.Undo();
    EXPECT_TRUE(doc.Modified());
}

TEST(LevelDocument, AFailedSaveKeepsTheEditsTheMarkAndTheOldFile) {
    Scratch dir;
    LevelDocument doc;
    Load(doc, Floors(2));
    // Gives the document a file that outlasts loading, since the map it was opened from is already
    // gone. Its path and bytes are what the failed save below must leave alone.
    doc.Save(dir.Path / "level.map");
    const Bytes saved = ReadBytes(dir.Path / "level.map");
    doc.AddLine({0, 0, 1, 1, 0, 0, 0});
    // The parent directory does not exist, so the file can't be created. The error has to reach
    // the caller, and path, count and modified mark must read as if no save had been tried.
    EXPECT_THROW(doc.Save(dir.Path / "no-such-dir" / "x.map"), CInOutError);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Count(), 3);
    EXPECT_EQ(doc.FilePath(), (dir.Path / "level.map").string());
    EXPECT_EQ(ReadBytes(dir.Path / "level.map"), saved);
}

TEST(LevelDocument, LinksAreRebuiltAsTheGamesLoaderBuildsThem) {
    // A wall, then a floor starting at its foot: joined. Move the wall after
    // the floor and the link must go, since only earlier walls count.
    LevelDocument doc;
    Load(doc, {{0, 0, 32, 0, 0, 0, 0},
               {200, 300, 200, 400, 0, 0, 17},
               {200, 400, 264, 400, 0, 0, 0},
               {200, 350, 264, 350, 0, 0, 0}});
    EXPECT_TRUE(doc.Line(1).IsWall);
    EXPECT_EQ(doc.Line(2).LeftJoinWall, 1);
    EXPECT_EQ(doc.Line(3).LeftPassWall, 1);
    ASSERT_TRUE(doc.MoveLine(1, +1));
    EXPECT_EQ(doc.Line(1).LeftJoinWall, -1);
    EXPECT_EQ(doc.Line(3).LeftPassWall, 2);
    // Moving the floor's first end point off the wall unlinks it.
    Record r = doc.Records()[3];
    // The wall ends at y 400, so a start at 450 lies below its foot and touches it nowhere.
    r.Y1 = 450;
    ASSERT_TRUE(doc.SetRecord(3, r));
    EXPECT_EQ(doc.Line(3).LeftPassWall, -1);
    // Undo has to rebuild the links as well as the records, or the floor would keep the -1 of the
    // state just left.
    doc.Undo();
    EXPECT_EQ(doc.Line(3).LeftPassWall, 2);
}

TEST(LevelDocument, DeletingBeforeThePlatformsKeepsThemAtTheirPositions) {
    LevelDocument doc;
    // With 185 lines there are four after the elevator, 181 to 184, which can move forward to fill
    // gaps ahead of the lift.
    Load(doc, Floors(185));
    ASSERT_TRUE(doc.PlatformAt(179) == Platform::Lift);
    ASSERT_TRUE(doc.PlatformAt(180) == Platform::Elevator);

    const EditResult one = doc.DeleteLines({5});
    ASSERT_TRUE(one) << one.Message;
    EXPECT_EQ(doc.Records()[179].TileX, 179);
    EXPECT_EQ(doc.Records()[180].TileX, 180);
    EXPECT_EQ(doc.Records()[178].TileX, 181) << "the first line after them fills in";
    EXPECT_EQ(doc.Records()[181].TileX, 182);
    EXPECT_NE(one.Message.find("181"), std::string::npos) << one.Message;

    // Two before and one after, in one step.
    ASSERT_TRUE(doc.DeleteLines({0, 100, 182}));
    EXPECT_EQ(doc.Count(), 181);
    EXPECT_EQ(doc.Records()[179].TileX, 179);
    EXPECT_EQ(doc.Records()[180].TileX, 180);
    doc.Undo();
    doc.Undo();
    // The refill belongs to the same step as its delete, so two undos restore the exact order of
    // all 185 lines.
    EXPECT_EQ(doc.Records(), Floors(185));
}

TEST(LevelDocument, EditsThatWouldMoveAPlatformAreRefusedWithAReason) {
    LevelDocument doc;
    Load(doc, Floors(181));
    struct Case {
        const char* Name;
        std::function<EditResult()> Edit;
        const char* Says;
    } cases[] = {
        {"delete the lift", [&] { return doc.DeleteLines({179}); }, "is the lift"},
        {"delete the elevator",
         [&] {
             return doc.DeleteLines({3, 180});
         },
         "is the elevator"},
        {"raise the lift", [&] { return doc.MoveLine(179, -1); }, "Make lift"},
        {"lower into the lift", [&] { return doc.MoveLine(178, +1); }, "is the lift"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const EditResult r = c.Edit();
        EXPECT_FALSE(r);
        EXPECT_NE(r.Message.find(c.Says), std::string::npos) << r.Message;
        // The cases share one document, so it is compared with the start after each of them;
        // otherwise a partly applied edit would spoil the cases that follow.
        EXPECT_EQ(doc.Records(), Floors(181));
    }
    EXPECT_FALSE(doc.CanUndo());
}

TEST(LevelDocument, AnyLineCanBeMadeAPlatform) {
    LevelDocument doc;
    Load(doc, Floors(182));
    // The two lines trade places: tag 12 comes to position 179 and the former lift goes to 12. No
    // other line moves, so nothing else needs refilling.
    ASSERT_TRUE(doc.MakePlatform(Platform::Lift, 12));
    EXPECT_EQ(doc.Records()[179].TileX, 12);
    EXPECT_EQ(doc.Records()[12].TileX, 179);
    EXPECT_EQ(doc.UndoText(), "Make line 12 the lift");
    EXPECT_FALSE(doc.MakePlatform(Platform::Lift, 179));
    // Lift and elevator change places.
    ASSERT_TRUE(doc.MakePlatform(Platform::Elevator, 179));
    EXPECT_EQ(doc.Records()[180].TileX, 12);

    LevelDocument small;
    Load(small, Floors(10));
    // Position 180 does not exist in a level of ten lines, so there is no line to trade places
    // with. The message gives the count as the reason.
    const EditResult r = small.MakePlatform(Platform::Elevator, 3);
    EXPECT_FALSE(r);
    EXPECT_NE(r.Message.find("only 10 lines"), std::string::npos) << r.Message;
}

TEST(LevelDocument, AFullLevelRefusesAnotherLine) {
    LevelDocument doc;
    Load(doc, std::vector<Record>(CLines::LineCapacity));
    const EditResult r = doc.AddLine({});
    EXPECT_FALSE(r);
    EXPECT_NE(r.Message.find("2001"), std::string::npos);
    EXPECT_EQ(doc.Count(), CLines::LineCapacity);
    // Position 2000 is the last of 2001. It lies behind the platforms, so deleting it brings in no
    // filler and really frees a place for the next add.
    ASSERT_TRUE(doc.DeleteLines({2000}));
    EXPECT_TRUE(doc.AddLine({}));
}

TEST(LevelDocument, PickingFollowsTheEnginesRule) {
    // Two lines share an end point: the later wins; the right and bottom
    // edges of the rectangle are outside.
    LevelDocument doc;
    Load(doc,
         {{10, 10, 50, 10, 0, 0, 0}, {50, 10, 90, 30, 0, 0, 0}, {200, 200, 300, 200, 0, 0, 0}});
    EXPECT_EQ(doc.Pick({48, 8, 52, 12}), 1);
    EXPECT_EQ(doc.Pick({8, 8, 10, 12}), -1);
    EXPECT_EQ(doc.Pick({8, 8, 11, 11}), 0);
    EXPECT_EQ(doc.PickAll({0, 0, 100, 100}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(doc.PickAll({0, 0, 301, 201}), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(doc.PickAll({0, 0, 300, 200}), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(doc.Lines().LineCount, 3) << "the set is whole after a box pick";
}

TEST(LevelDocument, ChecksNameTheirLine) {
    LevelDocument doc;
    Load(doc, {{0, 0, 32, 0, 0, 0, 26}, {0, 0, 32, 0, 0, 0, 0}});
    const pmap::CheckReport report = doc.Check();
    ASSERT_EQ(report.Problems.size(), 2u);
    EXPECT_EQ(report.Problems[0].Line, 0);
    EXPECT_EQ(report.Problems[1].Line, -1) << report.Problems[1].Text;
}

TEST(LevelDocument, DeletingBeforeThePlatformsAddsFillerWhenNothingFollowsThem) {
    LevelDocument doc;
    Load(doc, Floors(182));
    std::set<int32_t> doomed;
    for (int32_t i = 0; i < 20; ++i) {
        doomed.insert(i);
    }
    const EditResult r = doc.DeleteLines(doomed);
    ASSERT_TRUE(r) << r.Message;
    ASSERT_EQ(doc.Count(), 181);
    EXPECT_EQ(doc.Records()[179].TileX, 179);
    EXPECT_EQ(doc.Records()[180].TileX, 180);
    EXPECT_EQ(doc.Records()[159], Floors(182)[181]) << "the line after them moved first";
    EXPECT_EQ(doc.Records()[160], pmap::Filler());
    EXPECT_NE(r.Message.find("19 filler lines"), std::string::npos) << r.Message;
    EXPECT_FALSE(doc.Check().GameRejects());
    // Filler is no part of the level to pick or count.
    EXPECT_EQ(doc.FillerCount(), 19);
    // The same rectangle is used with and without a real line in it. That shows filler is skipped
    // for being filler and not because of where it lies.
    const CRect atFiller{-1030, -1030, -1018, -1018};
    EXPECT_EQ(doc.Pick(atFiller), -1);
    EXPECT_TRUE(doc.PickAll(atFiller).empty());
    ASSERT_TRUE(doc.AddLine({-1024, -1024, -1000, -1024, -1024, -1024, 0}));
    EXPECT_EQ(doc.Pick(atFiller), doc.Count() - 1) << "a line there is picked";
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.Records(), Floors(182));
}

TEST(LevelDocument, ANewLevelPlaysAndTheMakersEditsKeepItClean) {
    LevelDocument doc;
    doc.New();
    EXPECT_EQ(doc.Count(), pellory::GameMinimumLines);
    EXPECT_FALSE(doc.Modified());
    EXPECT_TRUE(doc.Check().Problems.empty());
    // Ground, then a wall at its left end: the wall goes before the ground's
    // first segment, so the game links them.
    ASSERT_TRUE(doc.AddLines(pmap::GroundChain({3000, 1280}, {3320, 1280}, 60), "Draw ground"));
    EXPECT_EQ(doc.UndoText(), "Draw ground");
    // The ground is 320 px long and comes as ten floors of 32 px at the end of the list, so the
    // first of them is ten from the end.
    const int32_t firstFloor = doc.Count() - 10;
    const EditResult wall =
        doc.AddLines(pmap::WallWithBlocks({3000, 1100}, {3000, 1280}), "Draw wall");
    ASSERT_TRUE(wall);
    EXPECT_NE(wall.Message.find("before the floor"), std::string::npos) << wall.Message;
    // The wall took the place the first floor had and pushed the ground back. Only a wall ahead of
    // the floor can be linked to it.
    EXPECT_TRUE(doc.Line(firstFloor).IsWall);
    // The streamed text is evaluated only when the expectation fails, and then there is at least
    // one problem, so front() is not called on an empty list.
    EXPECT_TRUE(doc.Check().Problems.empty()) << doc.Check().Problems.front().Text;
    // The W tool's wall in the ground's middle: a floor starts on each of its
    // faces, and the game links each floor to the face it starts on.
    ASSERT_TRUE(doc.AddLines(pmap::FreeStandingWall({3160, 1216}, {3160, 1280}), "Draw wall"));
    EXPECT_TRUE(doc.Check().Problems.empty()) << doc.Check().Problems.front().Text;
    // Loads the encoded records anew with the game's own loader, so the links checked below come
    // from the saved form and not from the document's line set.
    CLines game;
    game.LoadFromBytes(EncodeMapRecords(doc.Records()));
    int linked = 0;
    for (int32_t i = 0; i < game.LineCount; ++i) {
        const CLine& f = *game.GetLine(i);
        // The floors start at 3000 and every 32 px after, so one starts at 3128 and the next at
        // 3160. These are the two faces of the wall, one block width apart.
        if (!f.IsWall && f.Y1 == 1280 && f.X2 > f.X1 && (f.X1 == 3128 || f.X1 == 3160)) {
            // A link of -1 means none and must not be used as a position, so this check has to
            // stop the test before the next line reads the wall.
            ASSERT_GE(f.LeftJoinWall, 0) << "floor " << i;
            EXPECT_EQ(game.GetLine(f.LeftJoinWall)->X1, f.X1) << "floor " << i;
            ++linked;
        }
    }
    // Without this count the loop would pass even if no floor matched its condition.
    EXPECT_EQ(linked, 2);
    // Three undos are enough because each AddLines is one step, however many lines it brought and
    // wherever they went.
    doc.Undo();
    doc.Undo();
    doc.Undo();
    EXPECT_FALSE(doc.Modified());

    // The check's fix undoes an order the maker made by hand.
    ASSERT_TRUE(doc.AddLine({4000, 1280, 4032, 1280, 4000, 1280, 0}));
    // The wall ends where the floor above starts but comes after it in the list. A single AddLine
    // leaves that order as it is, so the check has something to report and names the line to swap
    // with.
    ASSERT_TRUE(doc.AddLine({4000, 1200, 4000, 1280, 3968, 1248, 17}));
    const pmap::CheckReport r = doc.Check();
    ASSERT_EQ(r.Problems.size(), 1u);
    ASSERT_TRUE(doc.ExchangeLines(r.Problems[0].Line, r.Problems[0].SwapWith));
    EXPECT_TRUE(doc.Check().Problems.empty());
    EXPECT_FALSE(doc.ExchangeLines(179, 3)) << "a platform stays";
}

// The last argument lets a step join the entry before it. Five values of X1 from 33 to 37 make one
// entry, while the step on Y1 has another text and starts its own even though it also allows
// merging.
TEST(LevelDocument, StepsOfOneFieldMergeIntoOneEntry) {
    LevelDocument doc;
    Load(doc, Floors(3));
    for (int32_t x = 1; x <= 5; ++x) {
        Record r = doc.Records()[1];
        r.X1 = 32 + x;
        ASSERT_TRUE(doc.SetRecord(1, r, "Set X1 of line 1", true));
    }
    EXPECT_EQ(doc.HistoryTexts().size(), 1u);
    EXPECT_EQ(doc.Records()[1].X1, 37);
    Record r = doc.Records()[1];
    r.Y1 = 7;
    ASSERT_TRUE(doc.SetRecord(1, r, "Set Y1 of line 1", true));
    EXPECT_EQ(doc.HistoryTexts().size(), 2u);
    // The first undo takes back Y1 and the second all five steps of X1 at once, from 37 straight
    // to the loaded 40.
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.Records(), Floors(3));
    EXPECT_FALSE(doc.Modified());
}

TEST(LevelDocument, TheSelectionStaysWithinTheLevel) {
    LevelDocument doc;
    Load(doc, Floors(5));
    int told = 0;
    doc.SelectionChanged = [&told] { ++told; };
    // Position 9 does not exist in a level of five lines and is dropped without refusing the rest.
    EXPECT_TRUE(doc.SetSelection({1, 4, 9}));
    EXPECT_EQ(doc.Selection(), (std::set<int32_t>{1, 4}));
    ASSERT_TRUE(doc.DeleteLines({0}));
    EXPECT_EQ(doc.Selection(), (std::set<int32_t>{0, 3})) << "the same lines, one place earlier";
    ASSERT_TRUE(doc.DeleteLines({3}));
    EXPECT_EQ(doc.Selection(), std::set<int32_t>{0}) << "a deleted line leaves the selection";
    EXPECT_EQ(doc.Current(), 0);
    // One notice for setting the selection and one for each of the two deletes, as both of them
    // changed which positions are selected.
    EXPECT_EQ(told, 3);
}

/// The records at the selected positions, in a fixed order: what the
/// selection names, whatever positions the lines went to.
std::vector<Record> SelectedRecords(const LevelDocument& Doc) {
    std::vector<Record> out;
    for (const int32_t p : Doc.Selection()) {
        out.push_back(Doc.Records()[static_cast<std::size_t>(p)]);
    }
    std::sort(out.begin(), out.end(), [](const Record& A, const Record& B) {
        // All seven fields take part, so records that compare equal here are the same and their
        // order can't matter. Two lists sorted this way are equal exactly when they hold the same
        // records the same number of times.
        return std::tie(A.X1, A.Y1, A.X2, A.Y2, A.TileX, A.TileY, A.TileIndex) <
               std::tie(B.X1, B.Y1, B.X2, B.Y2, B.TileX, B.TileY, B.TileIndex);
    });
    return out;
}

// Must use the same order as SelectedRecords, because the tests compare the results of the two
// directly. The list is taken by value, so the caller's own order is kept.
std::vector<Record> Sorted(std::vector<Record> R) {
    std::sort(R.begin(), R.end(), [](const Record& A, const Record& B) {
        return std::tie(A.X1, A.Y1, A.X2, A.Y2, A.TileX, A.TileY, A.TileIndex) <
               std::tie(B.X1, B.Y1, B.X2, B.Y2, B.TileX, B.TileY, B.TileIndex);
    });
    return R;
}

// A wall pasted onto a floor's end goes before that floor; the selection must
// name the pasted wall there, so that Delete removes the paste and nothing else.
TEST(LevelDocument, PastedLinesStaySelectedWhereTheyGoAndDeleteRemovesOnlyThem) {
    LevelDocument doc;
    doc.New();
    const std::vector<Record> wall = pmap::WallWithBlocks({448, 1216}, {448, 1280});
    ASSERT_TRUE(doc.AddLines(wall, "Draw wall"));
    EXPECT_EQ(SelectedRecords(doc), Sorted(wall)) << "drawing selects the new wall";
    const std::vector<Record> drawn = doc.Records();

    std::vector<Record> pasted = SelectedRecords(doc);
    for (Record& r : pasted) {
        // Shifts the copies by 32 px right and down, as the expected result. The wall's foot goes
        // from (448, 1280) to (480, 1312), and the move further on brings it up to (480, 1280).
        r = leveldoc::Shifted(r, 32, 32);
    }
    const EditResult paste = doc.AddLines(pasted, "Paste");
    ASSERT_TRUE(paste);
    ASSERT_NE(paste.Message.find("before the floor"), std::string::npos)
        << "the paste must be reordered for this test to mean anything: " << paste.Message;
    EXPECT_EQ(SelectedRecords(doc), Sorted(pasted));

    // Moving the paste and then deleting it: the level is as before the paste.
    ASSERT_TRUE(doc.MoveLines(doc.Selection(), 0, -32));
    for (Record& r : pasted) {
        r = leveldoc::Shifted(r, 0, -32);
    }
    EXPECT_EQ(SelectedRecords(doc), Sorted(pasted));
    ASSERT_TRUE(doc.DeleteLines(doc.Selection()));
    EXPECT_TRUE(doc.Selection().empty());
    // Compared without regard to order here; the last line of the test then requires the exact
    // order once the delete, the move and the paste are undone.
    EXPECT_EQ(Sorted(doc.Records()), Sorted(drawn));

    // Undo brings the paste back selected; redo deletes it again.
    doc.Undo();
    EXPECT_EQ(SelectedRecords(doc), std::vector<Record>{}) << "undo of a delete selects nothing";
    doc.Undo();
    doc.Undo();
    EXPECT_EQ(doc.Records(), drawn);
}

TEST(LevelDocument, TheSelectionFollowsItsLinesThroughEveryReorder) {
    // Collects tags and not positions. In a fresh load each line's tag equals its position, so the
    // tags tell which lines are selected after they have moved.
    const auto tags = [](const LevelDocument& Doc) {
        std::set<int32_t> out;
        for (const int32_t p : Doc.Selection()) {
            out.insert(Doc.Records()[static_cast<std::size_t>(p)].TileX);
        }
        return out;
    };
    struct Case {
        const char* What;
        std::function<EditResult(LevelDocument&)> Edit;
        std::set<int32_t> Selected, Tags; // positions before; tags after
    } cases[] = {
        {"raise", [](LevelDocument& D) { return D.MoveLine(5, -1); }, {5, 7}, {5, 7}},
        {"exchange", [](LevelDocument& D) { return D.ExchangeLines(2, 9); }, {2, 3}, {2, 3}},
        {"make the lift",
         [](LevelDocument& D) { return D.MakePlatform(Platform::Lift, 20); },
         {20},
         {20}},
        // Lines after the platforms move in front of them.
        {"delete before the platforms",
         [](LevelDocument& D) {
             return D.DeleteLines({0, 1});
         },
         {1, 181, 182, 190},
         {181, 182, 190}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        LevelDocument doc;
        Load(doc, Floors(200));
        doc.SetSelection(c.Selected);
        ASSERT_TRUE(c.Edit(doc));
        EXPECT_EQ(tags(doc), c.Tags);
        doc.Undo();
        std::set<int32_t> back = c.Selected;
        // Leaves out a selected line that the edit deleted: undo brings the line back but does not
        // select it again. Testing a position against tags works because after undo the two are
        // equal.
        std::erase_if(back, [&](int32_t p) { return !c.Tags.count(p); });
        EXPECT_EQ(doc.Selection(), back) << "undo puts the selection back with its lines";
        doc.Redo();
        EXPECT_EQ(tags(doc), c.Tags) << "redo";
    }
}

TEST(LevelDocument, AnEndPointDraggedTakesEveryEndThatMetIt) {
    LevelDocument doc;
    Load(doc, {
                  {0, 500, 32, 500, 0, 500, 0},   // ends at the joint
                  {32, 500, 64, 500, 1, 500, 0},  // starts there
                  {32, 400, 32, 500, 2, 468, 17}, // a wall's foot there
                  {32, 500, 32, 500, 3, 500, 17}, // a point there: carries a tile
                  {64, 500, 96, 500, 4, 500, 0},  // elsewhere
              });
    ASSERT_TRUE(doc.MoveEndPoint(1, 1, {40, 480}));
    EXPECT_EQ(doc.UndoText(), "Move end of line 1");
    const auto& r = doc.Records();
    EXPECT_EQ(std::pair(r[0].X2, r[0].Y2), std::pair(40, 480));
    EXPECT_EQ(std::pair(r[1].X1, r[1].Y1), std::pair(40, 480));
    EXPECT_EQ(std::pair(r[1].X2, r[1].Y2), std::pair(64, 500)) << "its other end stays";
    EXPECT_EQ(std::pair(r[2].X2, r[2].Y2), std::pair(40, 480));
    EXPECT_EQ(std::pair(r[2].X1, r[2].Y1), std::pair(32, 400));
    EXPECT_EQ(std::pair(r[3].X1, r[3].Y1), std::pair(32, 500)) << "a point is not an end";
    EXPECT_EQ(std::pair(r[4].X1, r[4].Y1), std::pair(64, 500));
    EXPECT_EQ(r[0].TileX, 0) << "tiles stay";
    doc.Undo();
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.MoveEndPoint(1, 1, {32, 500})) << "no move, no step";
    // The level has five lines, so position 9 must be refused and not read.
    EXPECT_FALSE(doc.MoveEndPoint(9, 1, {0, 0}));
}

// A named pipe in a map's place: the editor neither waits on it nor writes
// the level into it, and says what it is.
TEST(LevelDocument, NonRegularFilesAreRefusedForOpenAndSave) {
    Scratch dir;
    const std::string pipe = (dir.Path / "pipe.map").string();
    // Opening a pipe that nobody holds at the other end waits without limit, so a document that
    // opened it before checking its kind would hang this test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    LevelDocument doc;
    Load(doc, Floors(3));
    // An unsaved line makes a wrongly replaced or saved state visible: the count must stay 4 and
    // the modified mark must stay on.
    ASSERT_TRUE(doc.AddLine({0, 0, 32, 0, 0, 0, 0}));
    for (const std::string& path : {pipe, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        try {
            doc.Open(path);
            FAIL() << "opened";
        } catch (const leveldoc::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_THROW(doc.Save(path), leveldoc::FileError);
        EXPECT_THROW(doc.SaveCopy(path), leveldoc::FileError);
        EXPECT_EQ(doc.Count(), 4) << "the level stays";
        EXPECT_TRUE(doc.Modified());
    }
    try {
        leveldoc::RequireRegularFile(pipe);
    } catch (const leveldoc::FileError& e) {
        EXPECT_NE(std::string(e.what()).find("a named pipe"), std::string::npos) << e.what();
    }
    // A link to a map is a map.
    WriteBytes(dir.Path / "real.map", EncodeMapRecords(Floors(2)));
    // The check goes by what the link leads to: this one ends at a regular file and opens, whereas
    // a link to a device is refused.
    fs::create_symlink(dir.Path / "real.map", dir.Path / "link.map");
    EXPECT_NO_THROW(doc.Open(dir.Path / "link.map"));
}

TEST(LevelDocument, FilesThatArePlainlyNoLevelAreToldApart) {
    Scratch dir;
    std::vector<Record> farAway = Floors(4);
    for (Record& r : farAway) {
        r.Y1 = r.Y2 = 900'000'000;
    }
    std::vector<Record> badTiles = Floors(5);
    // Three of the five records get a tile number out of range, 1000 to 1002, which is enough to
    // doubt the file. The next list has one such tile and one far coordinate among five lines and
    // must still pass as a level.
    for (int i = 0; i < 3; ++i) {
        badTiles[static_cast<std::size_t>(i)].TileIndex = 1'000 + i;
    }
    std::vector<Record> someBad = Floors(5); // a level with a slip: still a level
    someBad[0].TileIndex = 99;
    someBad[1].Y1 = INT32_MIN;
    const Bytes text = {'h', 'e', 'l', 'l', 'o', '\n'};
    struct Case {
        const char* What;
        Bytes Content;
        const char* Reason; // a word of the reason, or "" for a level
    } cases[] = {
        {"a level", EncodeMapRecords(Floors(4)), ""},
        {"the shipped level", ReadBytes(PELLORY_LEVEL_MAP), ""},
        {"an empty file (a new level)", {}, ""},
        {"a level with a slip", EncodeMapRecords(someBad), ""},
        {"text", text, "not a whole number of 28-byte records"},
        {"tiles out of range", EncodeMapRecords(badTiles), "tile numbers out of range"},
        {"coordinates far out", EncodeMapRecords(farAway), "coordinates beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        WriteBytes(dir.Path / "file", c.Content);
        const std::string reason = leveldoc::NotALevel(dir.Path / "file");
        // Searching for an empty word succeeds in any text, so the cases that are levels need a
        // comparison with the whole reason.
        if (*c.Reason == 0) {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
        }
    }
}

TEST(DefaultTile, ANewLineGetsTheTileThatFitsIt) {
    struct Case {
        Record Line; // X1..Y2 only
        int32_t TileIndex, TileX, TileY;
    } cases[] = {
        {{100, 500, 132, 500}, 0, 100, 500},  // flat floor: S1 under it
        {{132, 500, 100, 500}, 0, 100, 500},  // drawn right to left
        {{100, 516, 132, 500}, 2, 100, 500},  // gentle rise: S3
        {{100, 500, 132, 516}, 3, 100, 500},  // gentle fall: S4
        {{100, 532, 132, 500}, 4, 100, 500},  // steep rise: S5
        {{100, 500, 132, 532}, 5, 100, 500},  // steep fall: S6
        {{200, 300, 200, 400}, 17, 168, 300}, // wall: a block on its left
        {{5, 5, 5, 5}, 0, 5, 5},              // a point
    };
    for (const Case& c : cases) {
        // The anchor is the smaller X and the smaller Y, whichever way the line was drawn: from
        // (100, 516) to (132, 500) gives (100, 500). For a wall it is one block width to the left,
        // 200 - 32 = 168, at the upper end.
        const Record r = leveldoc::DefaultTileFor(c.Line.X1, c.Line.Y1, c.Line.X2, c.Line.Y2);
        SCOPED_TRACE(std::to_string(c.Line.X1) + "," + std::to_string(c.Line.Y1) + " " +
                     std::to_string(c.Line.X2) + "," + std::to_string(c.Line.Y2));
        EXPECT_EQ(r.TileIndex, c.TileIndex);
        EXPECT_EQ(r.TileX, c.TileX);
        EXPECT_EQ(r.TileY, c.TileY);
    }
    // At the end of the plane the block's anchor saturates instead of wrapping.
    EXPECT_EQ(leveldoc::DefaultTileFor(INT32_MIN, 0, INT32_MIN, 9).TileX, INT32_MIN);
}

// The line tool says what one line carries, and names the tool that lays a
// picture all along it when one tile covers only part.
TEST(DefaultTile, ALineDrawnAloneSaysWhatItCarries) {
    struct Case {
        Record Line;
        const char* Says;
        bool OffersTool;
    } cases[] = {
        {{200, 300, 200, 364}, "A wall 64 px high, with one W2 block (32 px) at its top", true},
        {{200, 300, 200, 332}, "A wall 32 px high, with one W2 block", false},
        {{100, 500, 132, 500}, "A floor 32 px wide, with the tile S1", false},
        {{100, 500, 196, 500}, "A floor 96 px wide, with the tile S1", true},
        {{100, 532, 132, 500}, "tile S5", false},
    };
    for (const Case& c : cases) {
        const Record r = leveldoc::DefaultTileFor(c.Line.X1, c.Line.Y1, c.Line.X2, c.Line.Y2);
        const std::string said = leveldoc::DescribeDrawnLine(r);
        SCOPED_TRACE(said);
        EXPECT_NE(said.find(c.Says), std::string::npos);
        // The other tool is offered exactly when one 32 px tile leaves part of the line bare: for
        // 64 px of wall or 96 px of floor, but not for 32.
        EXPECT_EQ(said.find("tool (") != std::string::npos, c.OffersTool);
    }
    EXPECT_NE(leveldoc::DescribeDrawnLine({0, 0, 0, 99, 0, 0, 77}).find("tile 77"),
              std::string::npos);
}

TEST(PlatformSweep, CoversTheLinesReachAsTheCheckMeasuresIt) {
    const Record lift{100, 500, 196, 500, 100, 500, 20};
    const leveldoc::SweepBox s = leveldoc::PlatformSweep(Platform::Lift, lift);
    const pmap::Sweep reach = pmap::PlatformReach(179);
    // The box is the line's own extent grown on each side by the distance the check uses, so what
    // the editor shows and what the check measures can't drift apart unnoticed.
    EXPECT_EQ(s.Left, 100 - reach.Left);
    EXPECT_EQ(s.Right, 196 + reach.Right);
    EXPECT_EQ(s.Top, 500 - reach.Up);
    EXPECT_EQ(s.Bottom, 500 + reach.Down);
    // A line at the very end of the 32-bit plane: adding the downward reach passes INT32_MAX, so
    // the box needs wider numbers than the record has.
    const leveldoc::SweepBox far = leveldoc::PlatformSweep(
        Platform::Elevator, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0});
    EXPECT_GT(far.Bottom, int64_t{INT32_MAX}) << "no wrap at the plane's end";
}

} // namespace

// Random sequences of every edit, undo and redo on the shipped level, with
// edits of the selection among them (delete, move, tiles, paste, as the
// window makes them). After each: the selection names the lines it should
// (the same lines after a reorder, the new ones after an add), an edit of the
// selection changed exactly the selected lines, undoing everything gives the
// opened bytes back (and redoing it all the state again), a save reopens
// identical, lines 179 and 180 are still floors the game moves, and the
// game's loader and engine take the saved map.
TEST(LevelDocumentFuzz, EveryEditUndoesSavesAndPlays) {
    // The process number keeps test runs that go on at the same time out of each other's files.
    const fs::path dir =
        fs::temp_directory_path() / ("leveldoc-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Bytes opened = ReadBytes(PELLORY_LEVEL_MAP);
    // Fixed seeds make a run repeatable with the same standard library, and the traces name the
    // seed and step of a failure. Adding or removing a roll changes everything drawn after it.
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto roll = [&rng](int32_t Lo, int32_t Hi) {
            return std::uniform_int_distribution<int32_t>(Lo, Hi)(rng);
        };
        LevelDocument doc;
        doc.Open(PELLORY_LEVEL_MAP);
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const int32_t n = doc.Count();
            const int32_t line = roll(0, n - 1);
            // Both points are drawn in each step, used or not. Inside braces the values are
            // evaluated from left to right, so x is drawn before y with any compiler.
            const CPoint a{roll(0, 4000), roll(200, 1600)};
            const CPoint b{roll(0, 4000), roll(200, 1600)};
            // About one step in three picks a new selection. The others go on with the one left by
            // the step before, so selections that earlier edits have carried along are tested too.
            if (roll(0, 2) == 0) {
                // A box's worth of lines, or a handful from anywhere.
                std::set<int32_t> pick;
                const int32_t from = roll(0, n - 1);
                for (int k = roll(1, 12); k > 0; --k) {
                    pick.insert(roll(0, 1) ? roll(0, n - 1) : std::min(n - 1, from + roll(0, 12)));
                }
                doc.SetSelection(pick);
            }
            const std::vector<Record> before = doc.Records();
            // A copy, because the edit below changes the document's selection while the checks
            // still need the positions from before.
            const std::set<int32_t> chosen = doc.Selection();
            const std::vector<Record> selectedBefore = SelectedRecords(doc);
            // What the selection names after the edit, when it is known.
            std::optional<std::vector<Record>> expected = selectedBefore;
            // Counts as refused until an edit says otherwise, so a case that decides to do nothing
            // is held to leaving the level unchanged.
            EditResult result{false, ""};
            const auto added = [&](const std::vector<Record>& Lines) {
                if (result) {
                    expected = Sorted(Lines);
                    std::vector<Record> all = before;
                    all.insert(all.end(), Lines.begin(), Lines.end());
                    // New lines may go in before existing ones, so the contents are compared
                    // without order: all the old lines, the new ones and nothing else.
                    ASSERT_EQ(Sorted(doc.Records()), Sorted(all)) << "an add only adds";
                }
            };
            // Cases 12 and 13 share one body, and 14 and 15 fall to the default, so changing and
            // pasting the selection come up twice as often as the others.
            switch (roll(0, 15)) {
            case 0: {
                const Record r = leveldoc::DefaultTileFor(a.X, a.Y, b.X, b.Y);
                result = doc.AddLine(r);
                added({r});
                break;
            }
            case 1: {
                const auto chain = pmap::GroundChain(a, {a.X + roll(32, 800), b.Y}, roll(0, 120));
                result = doc.AddLines(chain, "Draw ground");
                added(chain);
                break;
            }
            case 2: {
                const auto wall = pmap::WallWithBlocks(a, {a.X, b.Y});
                result = doc.AddLines(wall, "Draw wall");
                added(wall);
                break;
            }
            case 3: { // moves a line, platform or not, keeping its kind
                Record r = doc.Records()[static_cast<std::size_t>(line)];
                const int32_t dx = roll(-64, 64), dy = roll(-64, 64);
                // Both ends and the tile move by the same amount, so the line keeps its shape. A
                // platform changed this way is still a floor, as the check near the end of the
                // step requires.
                r.X1 += dx, r.X2 += dx, r.TileX += dx, r.Y1 += dy, r.Y2 += dy, r.TileY += dy;
                result = doc.SetRecord(line, r, "Move", roll(0, 1) == 1);
                expected.reset();
                ASSERT_EQ(doc.Selection(), chosen) << "a change in place keeps the selection";
                break;
            }
            case 4: {
                std::set<int32_t> doomed;
                for (int k = roll(1, 30); k > 0; --k) {
                    doomed.insert(roll(0, n - 1));
                }
                // A delete that includes a platform is refused as a whole, so they are taken out
                // here to let the edit through. Case 11 covers the refusal.
                doomed.erase(179);
                doomed.erase(180);
                result = doc.DeleteLines(doomed);
                if (result) {
                    std::vector<Record> kept;
                    for (const int32_t p : chosen) {
                        if (!doomed.count(p)) {
                            kept.push_back(before[static_cast<std::size_t>(p)]);
                        }
                    }
                    expected = Sorted(kept);
                }
                break;
            }
            case 5:
                result = doc.MoveLine(line, roll(0, 1) ? 1 : -1);
                break;
            case 6:
                // Walls and lines with no width are kept from becoming platforms, since positions
                // 179 and 180 must hold floors after each step.
                if (!IsWallShape(doc.Records()[static_cast<std::size_t>(line)].X1,
                                 doc.Records()[static_cast<std::size_t>(line)].Y1,
                                 doc.Records()[static_cast<std::size_t>(line)].X2,
                                 doc.Records()[static_cast<std::size_t>(line)].Y2) &&
                    doc.Line(line).X1 != doc.Line(line).X2) {
                    result =
                        doc.MakePlatform(roll(0, 1) ? Platform::Lift : Platform::Elevator, line);
                }
                break;
            case 7:
                result = doc.ExchangeLines(line, roll(0, n - 1));
                break;
            case 8: {
                std::vector<std::pair<int32_t, Record>> tiles;
                for (int k = roll(1, 5); k > 0; --k) {
                    const int32_t p = roll(0, n - 1);
                    Record r = doc.Records()[static_cast<std::size_t>(p)];
                    r.TileIndex = roll(0, 25);
                    tiles.emplace_back(p, r);
                }
                result = doc.SetRecords(tiles, "Tiles");
                // Some of the changed lines may be selected and some not, so the old records no
                // longer tell what the selection should contain.
                expected.reset();
                break;
            }
            case 9:
                doc.Undo();
                expected.reset();
                break;
            case 10:
                doc.Redo();
                expected.reset();
                break;
            case 11: { // Delete: exactly the selected lines go (filler may come)
                const bool platform = chosen.count(179) || chosen.count(180);
                result = doc.DeleteLines(chosen);
                // Exactly two things refuse this: nothing selected, or a platform among the
                // selected lines.
                ASSERT_EQ(bool(result), !chosen.empty() && !platform);
                if (result) {
                    expected = std::vector<Record>{};
                    std::vector<Record> kept;
                    for (int32_t p = 0; p < n; ++p) {
                        if (!chosen.count(p)) {
                            kept.push_back(before[static_cast<std::size_t>(p)]);
                        }
                    }
                    std::vector<Record> now;
                    for (const Record& r : doc.Records()) {
                        // Filler may be added to hold the platforms in place, so it is left out on
                        // both sides and only the real lines are compared. Lines from behind the
                        // platforms may have moved forward, hence the sorting.
                        if (r != pmap::Filler()) {
                            now.push_back(r);
                        }
                    }
                    std::erase(kept, pmap::Filler());
                    ASSERT_EQ(Sorted(now), Sorted(kept));
                }
                break;
            }
            case 12:
            case 13: { // the move drag or the tile palette on the selection
                const bool move = roll(0, 1) == 1;
                const int32_t dx = roll(-3, 3) * 32, dy = roll(-3, 3) * 32;
                const auto change = [&](Record R) {
                    if (move) {
                        return leveldoc::Shifted(R, dx, dy);
                    }
                    // Wraps from 25 to 0, so the number stays in range and is always a different
                    // one.
                    R.TileIndex = (R.TileIndex + 1) % 26;
                    return R;
                };
                if (move) {
                    result = doc.MoveLines(chosen, dx, dy);
                } else {
                    std::vector<std::pair<int32_t, Record>> tiles;
                    for (const int32_t p : chosen) {
                        tiles.emplace_back(p, change(before[static_cast<std::size_t>(p)]));
                    }
                    result = doc.SetRecords(tiles, "Tiles");
                }
                if (result) {
                    // These edits change records in place, so the comparison goes position by
                    // position. It also shows that a line not selected stays put, even if it
                    // shares an end point with one that moved.
                    for (int32_t p = 0; p < n; ++p) {
                        const Record& was = before[static_cast<std::size_t>(p)];
                        ASSERT_EQ(doc.Records()[static_cast<std::size_t>(p)],
                                  chosen.count(p) ? change(was) : was)
                            << "line " << p;
                    }
                    std::vector<Record> changed;
                    for (const Record& r : selectedBefore) {
                        changed.push_back(change(r));
                    }
                    expected = Sorted(changed);
                }
                break;
            }
            default: { // copy and paste (or duplicate) the selection
                std::vector<Record> pasted;
                const int32_t offset = roll(1, 3) * 32;
                for (const int32_t p : chosen) {
                    pasted.push_back(
                        leveldoc::Shifted(before[static_cast<std::size_t>(p)], offset, offset));
                }
                // With nothing selected there is nothing to paste; the result stays refused and
                // the level must be as before.
                if (!pasted.empty()) {
                    result = doc.AddLines(pasted, "Paste");
                    added(pasted);
                }
                break;
            }
            }
            // Undo and redo also leave the result at refused but do change the level. They have
            // cleared the expectation, which keeps them out of this check.
            if (!result && expected) {
                ASSERT_EQ(doc.Records(), before) << "a refused edit changes nothing";
            }
            if (expected) {
                ASSERT_EQ(SelectedRecords(doc), *expected) << doc.UndoText();
            }
            const std::vector<Record> now = doc.Records();
            // Remembers how many steps are done, because an earlier undo may have left steps to
            // redo. Redoing as far as possible would run past the state being tested.
            const std::size_t done = doc.DoneCount();
            // Goes back through the whole history in each step, so one edit that restores wrongly
            // is caught at once. The next step starts from whatever selection this round trip
            // leaves.
            while (doc.CanUndo()) {
                doc.Undo();
            }
            ASSERT_EQ(EncodeMapRecords(doc.Records()), opened);
            while (doc.DoneCount() < done) {
                doc.Redo();
            }
            ASSERT_EQ(doc.Records(), now);

            // The count comes first, since the loop below reads positions 179 and 180 and needs
            // them to exist.
            ASSERT_GE(doc.Count(), pellory::GameMinimumLines);
            for (const int32_t p : {179, 180}) {
                ASSERT_TRUE(IsFloor(doc.Line(p))) << "line " << p << " is still a floor to move";
            }
            const std::string saved = (dir / "fuzz.map").string();
            doc.SaveCopy(saved);
            // A second document does the reading, so the first one keeps its history for the steps
            // to come.
            LevelDocument reopened;
            reopened.Open(saved);
            ASSERT_EQ(reopened.Records(), now);
            CEngine game;
            pellory::PlaceWalkerAtStart(game);
            ASSERT_NO_THROW(game.LoadFromFile(saved));
            pellory::ConfigureEngine(game);
            // The lift and the elevator are the two movers; fewer would mean that the game did not
            // accept one of the lines at their positions.
            ASSERT_EQ(game.MoverCount, 2);
            int32_t camX = 0;
            int32_t camY = 0;
            // Nothing about these frames is compared. They only show that the engine can run on
            // the saved level.
            for (int tick = 0; tick < 3; ++tick) {
                pellory::StepFrame(game, camX, camY);
            }
        }
    }
    // A failed ASSERT returns before this line, so the directory then stays behind with the map
    // saved last.
    fs::remove_all(dir);
}
