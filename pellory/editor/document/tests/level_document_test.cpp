// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's document, headless: open and save, edits through one undo
// history, the links as the game's loader makes them, the platforms kept at
// their positions, picking by the engine's rule.
#include "game_frame.h"
#include "game_setup.h"
#include "level_document.h"

#include <gtest/gtest.h>

#include <random>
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

Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class Scratch {
public:
    Scratch() {
        char name[] = "/tmp/leveldoc-XXXXXX";
        Path = ::mkdtemp(name);
    }
    ~Scratch() {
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
    EXPECT_GE(doc.Count(), 181);
    doc.Save(dir.Path / "copy.map");
    EXPECT_EQ(ReadBytes(dir.Path / "copy.map"), ReadBytes(PELLORY_LEVEL_MAP));
    EXPECT_EQ(doc.FilePath(), (dir.Path / "copy.map").string());
}

TEST(LevelDocument, BadMapsFailWithTheGamesErrorsAndLeaveTheDocumentAsItWas) {
    Scratch dir;
    const Bytes tooMany((CLines::LineCapacity + 1) * CLines::RecordSize, 0);
    WriteBytes(dir.Path / "too-many.map", tooMany);
    fs::create_directory(dir.Path / "a-directory.map");
    fs::create_symlink("/dev/zero", dir.Path / "endless.map");
    struct Case {
        const char* Name;
        const char* Error;
    } cases[] = {{"missing.map", "File not found"},
                 {"too-many.map", "Range check error"},
                 {"endless.map", "Range check error"},
                 {"a-directory.map", "File access denied"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LevelDocument doc;
        Load(doc, Floors(3));
        const std::string before = doc.FilePath();
        try {
            doc.Open(dir.Path / c.Name);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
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
    doc.Undo();
    EXPECT_TRUE(doc.Modified());
}

TEST(LevelDocument, AFailedSaveKeepsTheEditsTheMarkAndTheOldFile) {
    Scratch dir;
    LevelDocument doc;
    Load(doc, Floors(2));
    doc.Save(dir.Path / "level.map");
    const Bytes saved = ReadBytes(dir.Path / "level.map");
    doc.AddLine({0, 0, 1, 1, 0, 0, 0});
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
    r.Y1 = 450;
    ASSERT_TRUE(doc.SetRecord(3, r));
    EXPECT_EQ(doc.Line(3).LeftPassWall, -1);
    doc.Undo();
    EXPECT_EQ(doc.Line(3).LeftPassWall, 2);
}

TEST(LevelDocument, DeletingBeforeThePlatformsKeepsThemAtTheirPositions) {
    LevelDocument doc;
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
        EXPECT_EQ(doc.Records(), Floors(181));
    }
    EXPECT_FALSE(doc.CanUndo());
}

TEST(LevelDocument, AnyLineCanBeMadeAPlatform) {
    LevelDocument doc;
    Load(doc, Floors(182));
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
    const int32_t firstFloor = doc.Count() - 10;
    const EditResult wall =
        doc.AddLines(pmap::WallWithBlocks({3000, 1100}, {3000, 1280}), "Draw wall");
    ASSERT_TRUE(wall);
    EXPECT_NE(wall.Message.find("before the floor"), std::string::npos) << wall.Message;
    EXPECT_TRUE(doc.Line(firstFloor).IsWall);
    EXPECT_TRUE(doc.Check().Problems.empty()) << doc.Check().Problems.front().Text;
    doc.Undo();
    doc.Undo();
    EXPECT_FALSE(doc.Modified());

    // The check's fix undoes an order the maker made by hand.
    ASSERT_TRUE(doc.AddLine({4000, 1280, 4032, 1280, 4000, 1280, 0}));
    ASSERT_TRUE(doc.AddLine({4000, 1200, 4000, 1280, 3968, 1248, 17}));
    const pmap::CheckReport r = doc.Check();
    ASSERT_EQ(r.Problems.size(), 1u);
    ASSERT_TRUE(doc.ExchangeLines(r.Problems[0].Line, r.Problems[0].SwapWith));
    EXPECT_TRUE(doc.Check().Problems.empty());
    EXPECT_FALSE(doc.ExchangeLines(179, 3)) << "a platform stays";
}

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
    EXPECT_TRUE(doc.SetSelection({1, 4, 9}));
    EXPECT_EQ(doc.Selection(), (std::set<int32_t>{1, 4}));
    ASSERT_TRUE(doc.DeleteLines({0}));
    EXPECT_EQ(doc.Selection(), std::set<int32_t>{1}) << "line 4 is gone";
    EXPECT_EQ(doc.Current(), 1);
    EXPECT_EQ(told, 2);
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

TEST(PlatformSweep, CoversTheLinesReachAsTheCheckMeasuresIt) {
    const Record lift{100, 500, 196, 500, 100, 500, 20};
    const leveldoc::SweepBox s = leveldoc::PlatformSweep(Platform::Lift, lift);
    const pmap::Sweep reach = pmap::PlatformReach(179);
    EXPECT_EQ(s.Left, 100 - reach.Left);
    EXPECT_EQ(s.Right, 196 + reach.Right);
    EXPECT_EQ(s.Top, 500 - reach.Up);
    EXPECT_EQ(s.Bottom, 500 + reach.Down);
    const leveldoc::SweepBox far = leveldoc::PlatformSweep(
        Platform::Elevator, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 0, 0, 0});
    EXPECT_GT(far.Bottom, int64_t{INT32_MAX}) << "no wrap at the plane's end";
}

} // namespace

// Random sequences of every edit, undo and redo on the shipped level. After
// each: undoing everything gives the opened bytes back (and redoing it all
// the state again), a save reopens identical, lines 179 and 180 are still
// floors the game moves, and the game's loader and engine take the saved map.
TEST(LevelDocumentFuzz, EveryEditUndoesSavesAndPlays) {
    const fs::path dir =
        fs::temp_directory_path() / ("leveldoc-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Bytes opened = ReadBytes(PELLORY_LEVEL_MAP);
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        const auto roll = [&rng](int32_t Lo, int32_t Hi) {
            return std::uniform_int_distribution<int32_t>(Lo, Hi)(rng);
        };
        LevelDocument doc;
        doc.Open(PELLORY_LEVEL_MAP);
        for (int step = 0; step < 30; ++step) {
            const int32_t n = doc.Count();
            const int32_t line = roll(0, n - 1);
            const CPoint a{roll(0, 4000), roll(200, 1600)};
            const CPoint b{roll(0, 4000), roll(200, 1600)};
            switch (roll(0, 10)) {
            case 0:
                doc.AddLine(leveldoc::DefaultTileFor(a.X, a.Y, b.X, b.Y));
                break;
            case 1:
                doc.AddLines(pmap::GroundChain(a, {a.X + roll(32, 800), b.Y}, roll(0, 120)),
                             "Draw ground");
                break;
            case 2:
                doc.AddLines(pmap::WallWithBlocks(a, {a.X, b.Y}), "Draw wall");
                break;
            case 3: { // moves a line, platform or not, keeping its kind
                Record r = doc.Records()[static_cast<std::size_t>(line)];
                const int32_t dx = roll(-64, 64), dy = roll(-64, 64);
                r.X1 += dx, r.X2 += dx, r.TileX += dx, r.Y1 += dy, r.Y2 += dy, r.TileY += dy;
                doc.SetRecord(line, r, "Move", roll(0, 1) == 1);
                break;
            }
            case 4: {
                std::set<int32_t> doomed;
                for (int k = roll(1, 30); k > 0; --k) {
                    doomed.insert(roll(0, n - 1));
                }
                doomed.erase(179);
                doomed.erase(180);
                doc.DeleteLines(doomed);
                break;
            }
            case 5:
                doc.MoveLine(line, roll(0, 1) ? 1 : -1);
                break;
            case 6:
                if (!IsWallShape(doc.Records()[static_cast<std::size_t>(line)].X1,
                                 doc.Records()[static_cast<std::size_t>(line)].Y1,
                                 doc.Records()[static_cast<std::size_t>(line)].X2,
                                 doc.Records()[static_cast<std::size_t>(line)].Y2) &&
                    doc.Line(line).X1 != doc.Line(line).X2) {
                    doc.MakePlatform(roll(0, 1) ? Platform::Lift : Platform::Elevator, line);
                }
                break;
            case 7:
                doc.ExchangeLines(line, roll(0, n - 1));
                break;
            case 8: {
                std::vector<std::pair<int32_t, Record>> tiles;
                for (int k = roll(1, 5); k > 0; --k) {
                    const int32_t p = roll(0, n - 1);
                    Record r = doc.Records()[static_cast<std::size_t>(p)];
                    r.TileIndex = roll(0, 25);
                    tiles.emplace_back(p, r);
                }
                doc.SetRecords(tiles, "Tiles");
                break;
            }
            case 9:
                doc.Undo();
                break;
            default:
                doc.Redo();
                break;
            }
            const std::vector<Record> now = doc.Records();
            const std::size_t done = doc.DoneCount();
            while (doc.CanUndo()) {
                doc.Undo();
            }
            ASSERT_EQ(EncodeMapRecords(doc.Records()), opened);
            while (doc.DoneCount() < done) {
                doc.Redo();
            }
            ASSERT_EQ(doc.Records(), now);

            ASSERT_GE(doc.Count(), pellory::GameMinimumLines);
            for (const int32_t p : {179, 180}) {
                ASSERT_TRUE(IsFloor(doc.Line(p))) << "line " << p << " is still a floor to move";
            }
            const std::string saved = (dir / "fuzz.map").string();
            doc.SaveCopy(saved);
            LevelDocument reopened;
            reopened.Open(saved);
            ASSERT_EQ(reopened.Records(), now);
            CEngine game;
            pellory::PlaceWalkerAtStart(game);
            ASSERT_NO_THROW(game.LoadFromFile(saved));
            pellory::ConfigureEngine(game);
            ASSERT_EQ(game.MoverCount, 2);
            int32_t camX = 0;
            int32_t camY = 0;
            for (int tick = 0; tick < 3; ++tick) {
                pellory::StepFrame(game, camX, camY);
            }
        }
    }
    fs::remove_all(dir);
}
