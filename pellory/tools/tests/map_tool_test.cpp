// SPDX-License-Identifier: GPL-3.0-or-later
// The map tool: the text form's errors, the build/dump round trip through the
// real program, the check's problem list, and the level picture.
#include "game_frame.h"
#include "game_setup.h"
#include "map_geometry.h"
#include "map_maker.h"
#include "map_tool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test runs in a process of its own (ctest runs them side by side), so
// the folder is named for the test and the process, and goes with it.
const fs::path& ScratchDir() {
    // Kept to the end of the process: the removal at exit still needs it.
    static const fs::path* dir = [] {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            test ? std::string(test->test_suite_name()) + "." + test->name() : "any";
        auto* d = new fs::path(fs::path(::testing::TempDir()) /
                               ("pellory_map_tool-" + name + "-" + std::to_string(::getpid())));
        fs::remove_all(*d);
        fs::create_directories(*d);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(ScratchDir(), ec);
        });
        return d;
    }();
    return *dir;
}

std::string Scratch(const std::string& Name) {
    return (ScratchDir() / Name).string();
}

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, not an error; tests for which that matters check for it.
std::string ReadFile(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& Path, const std::string& Text) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a program started next reads it.
    std::ofstream(Path, std::ios::binary | std::ios::trunc) << Text;
}

struct RunResult {
    // -1 is no exit status a program can return, so a run that never finished normally cannot
    // match an expected value.
    int Status = -1;
    std::string Out;
    std::string Err;
};

// Runs the real pellory-map with Args (already shell-quoted where needed).
RunResult RunTool(const std::string& Args) {
    const std::string out = Scratch("run.out");
    const std::string err = Scratch("run.err");
    // A tool that waits on a pipe for good fails the case, not the run.
    const std::string command =
        "timeout 60 " + std::string(PELLORY_MAP_TOOL) + " " + Args + " >" + out + " 2>" + err;
    const int raw = std::system(command.c_str());
    RunResult r;
    r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.Out = ReadFile(out);
    r.Err = ReadFile(err);
    return r;
}

void ParseInto(const std::string& Text, CLines& Out) {
    std::istringstream in(Text);
    // The name 't.txt' is not opened; it is the file name the expected messages begin with.
    pmap::ReadLevelText(in, "t.txt", Out);
}

// A floor record at x in a row of 32 px tiles.
std::string Floor(int X, int Y, const char* Tile = "S1") {
    // Floor(64, 500) gives '64 500 96 500 64 500 S1' and a line end: the tile's corner sits on the
    // line's left end.
    return std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(X + 32) + " " +
           std::to_string(Y) + " " + std::to_string(X) + " " + std::to_string(Y) + " " + Tile +
           "\n";
}

// A level the game accepts: Count flat floors in a row.
void MakeFloors(CLines& Lines, int Count) {
    for (int i = 0; i < Count; ++i) {
        // Lines must be empty on entry, because line i is then taken to be the one just added. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(Lines.AddLine({32 * i, 500}, {32 * i + 32, 500}));
        Lines.GetLine(i)->TileX = 32 * i;
        Lines.GetLine(i)->TileY = 500;
    }
}

TEST(LevelText, BadInputNamesFileLineAndFault) {
    struct Case {
        const char* Text;
        const char* Expected;
    };
    // Each expected text is a part of the message, not the whole. The third case shows that a
    // comment and a blank line are counted, the last that a 30-digit token is cut to 24
    // characters.
    const Case cases[] = {
        {"1 2 3 4 5 6\n", "t.txt:1: expected 7 fields (x1 y1 x2 y2 tileX tileY tile), found 6"},
        {"1 2 3 4 5 6 S1 S2\n", "t.txt:1: expected 7 fields"},
        {"# areas\n\n1 2 x 4 5 6 S1\n", "t.txt:3: bad number 'x' in field x2"},
        {"1 2 3 4 5 6.5 S1\n", "t.txt:1: bad number '6.5' in field tileY"},
        {"+1 2 3 4 5 6 S1\n", "t.txt:1: bad number '+1' in field x1"},
        {"1 2 3 4 5 6 S1\n1 2147483648 3 4 5 6 S1\n",
         "t.txt:2: number '2147483648' in field y1 is outside the 32-bit range"},
        {"1 2 3 -2147483649 5 6 S1\n", "outside the 32-bit range"},
        {"1 2 3 4 5 6 S17\n", "t.txt:1: unknown tile 'S17'"},
        {"1 2 3 4 5 6 X\n", "unknown tile 'X'"},
        {"1 2 3 4 5 6 26\n", "t.txt:1: tile index 26 outside 0..25"},
        {"1 2 3 4 5 6 -1\n", "tile index -1 outside 0..25"},
        {"1 2 3 4 5 6 99999999999\n", "outside the 32-bit range"},
        {"1 2 3 4 5 6 123456789012345678901234567890\n", "'123456789012345678901234...'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // A fresh line set for each case keeps records accepted before one fault out of the next.
        CLines lines;
        try {
            ParseInto(c.Text, lines);
            // Reached if the parser throws nothing; without it an accepted bad line would pass the
            // test silently.
            FAIL() << "accepted";
        } catch (const pmap::TextError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
    }
}

// An endless line or an endless text is refused at its bound, not read
// until memory runs out.
TEST(LevelText, RefusesTextsAndLinesBeyondTheirBounds) {
    CLines lines;
    try {
        ParseInto("1 2 3 4 5 6 S1\n" + std::string(pmap::MaxLevelTextLine + 1, ' ') + "\n", lines);
        FAIL() << "accepted a line of " << pmap::MaxLevelTextLine + 1;
    } catch (const pmap::TextError& e) {
        EXPECT_STREQ(e.what(), "t.txt:2: line longer than 4096 characters");
    }
    try {
        ParseInto(std::string(pmap::MaxLevelTextBytes + 1, '\n'), lines);
        FAIL() << "accepted more than the text limit";
    } catch (const pmap::TextError& e) {
        EXPECT_NE(std::string(e.what()).find("t.txt: longer than 8388608 bytes"), std::string::npos)
            << e.what();
    }
}

TEST(LevelText, RefusesTheRecordBeyondTheTable) {
    std::string text;
    for (int i = 0; i < CLines::LineCapacity + 1; ++i) {
        text += Floor(32 * i, 500);
    }
    CLines lines;
    try {
        ParseInto(text, lines);
        FAIL() << "accepted 2002 records";
    } catch (const pmap::TextError& e) {
        EXPECT_EQ(e.Line, 2002);
        EXPECT_NE(std::string(e.what()).find("too many lines: a map holds at most 2001"),
                  std::string::npos);
    }
    // The records read before the refusal stay in the line set.
    EXPECT_EQ(lines.LineCount, CLines::LineCapacity);
}

TEST(LevelText, ReadsCommentsNamesIndicesAndExtremesIntoLinkedLines) {
    // One text covers CRLF ends, leading spaces and a tab, a comment after a record, a lower-case
    // tile name, a numeric tile and both int32 limits.
    const std::string text = "# a wall, then a floor starting above its lower end\r\n"
                             "\n"
                             "  200 300 200 400   168 300 W2   # block left of the wall\r\n"
                             "\t200 350 232 350 200 350 s2\n"
                             "-2147483648 2147483647 0 0 0 0 25\n";
    CLines lines;
    ParseInto(text, lines);
    ASSERT_EQ(lines.LineCount, 3);
    const CLine* wall = lines.GetLine(0);
    EXPECT_TRUE(wall->IsWall);
    EXPECT_EQ(wall->TileX, 168);
    // The sixteen S names take indices 0 to 15, so W1 is 16 and W2 is 17.
    EXPECT_EQ(wall->TileIndex, 17);
    const CLine* floor = lines.GetLine(1);
    EXPECT_EQ(floor->TileIndex, 1);
    EXPECT_EQ(floor->LeftPassWall, 0); // AddLine linked it, as the game's loader does
    EXPECT_EQ(lines.GetLine(2)->X1, INT32_MIN);
    EXPECT_EQ(lines.GetLine(2)->Y1, INT32_MAX);
    EXPECT_EQ(lines.GetLine(2)->TileIndex, 25);
}

TEST(LevelText, TileNamesRoundTrip) {
    for (int32_t i = 0; i < pmap::TileCount; ++i) {
        ASSERT_TRUE(pmap::TileName(i));
        // Holds for each index only if no two names are equal when case is ignored, since the
        // lookup returns the first match.
        EXPECT_EQ(pmap::TileIndexOf(*pmap::TileName(i)), i);
    }
    EXPECT_EQ(pmap::TileIndexOf("L1"), 20);
    EXPECT_FALSE(pmap::TileName(26));
    EXPECT_FALSE(pmap::TileName(-1));
    EXPECT_FALSE(pmap::TileIndexOf("S0"));
}

// build, dump and build again through the real program give the same bytes.
TEST(MapToolProgram, BuildDumpBuildKeepsEveryByte) {
    // The second source is written inside the loop: it adds a floor that starts on a wall, a
    // zero-length record, negative coordinates and names of several kinds.
    for (const std::string& source : {std::string(PELLORY_LEVEL_TEXT), Scratch("varied.txt")}) {
        SCOPED_TRACE(source);
        if (source == Scratch("varied.txt")) {
            WriteFile(source, "200 300 200 400 168 300 W2\n" + Floor(200, 350, "n3") +
                                  "5 5 5 5 0 0 0\n-30000 30000 -29968 29990 -30000 29990 S5\n" +
                                  Floor(0, 100, "l1"));
        }
        const std::string map1 = Scratch("a.map");
        const std::string text2 = Scratch("a.txt");
        const std::string map2 = Scratch("b.map");
        ASSERT_EQ(RunTool("build " + source + " " + map1).Status, 0);
        const RunResult dump = RunTool("dump " + map1);
        ASSERT_EQ(dump.Status, 0) << dump.Err;
        // The dump comes from standard output, so it must be saved to a file before the program
        // can build from it.
        WriteFile(text2, dump.Out);
        ASSERT_EQ(RunTool("build " + text2 + " " + map2).Status, 0);
        const std::string bytes = ReadFile(map1);
        // Two missing or empty maps would compare equal below, so the first must be shown to hold
        // something.
        EXPECT_FALSE(bytes.empty());
        // A record in the map file is seven 32-bit numbers, 28 bytes.
        EXPECT_EQ(bytes.size() % 28, 0u);
        EXPECT_EQ(bytes, ReadFile(map2));
        EXPECT_EQ(RunTool("dump " + map2).Out, dump.Out);
    }
}

TEST(MapToolProgram, BadTextFailsWithPlaceAndWritesNoMap) {
    const std::string text = Scratch("bad.txt");
    const std::string map = Scratch("bad.map");
    fs::remove(map);
    WriteFile(text, Floor(0, 500) + "0 500 32 500 0 500 S99\n");
    const RunResult r = RunTool("build " + text + " " + map);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(text + ":2: unknown tile 'S99'"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(map));

    const RunResult missing = RunTool("dump " + Scratch("no-such.map"));
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("no-such.map: cannot read it: no such file or folder"),
              std::string::npos)
        << missing.Err;
    EXPECT_EQ(RunTool("frobnicate").Status, 2);
}

// Every problem the check knows, each in a small map made with the engine's
// own editing and saving.
// Bad files, in words: every message names its file and the cause, a pipe or
// a device is refused before it is read (nothing waits on a pipe with no
// other end, nothing reads /dev/zero to its end), and nothing but the output
// named is written.
TEST(MapToolProgram, BadFilesAreRefusedInWords) {
    const std::string good = Scratch("good.map");
    ASSERT_EQ(RunTool("new " + good).Status, 0);
    const std::string fifo = Scratch("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string locked = Scratch("locked");
    fs::create_directory(locked);
    const std::string text = PELLORY_LEVEL_TEXT;
    struct Case {
        std::string Args;
        std::string Err;
    };
    const Case cases[] = {
        {"build " + Scratch("missing.txt") + " " + Scratch("x.map"),
         Scratch("missing.txt") + ": cannot read it: no such file or folder"},
        {"build " + fifo + " " + Scratch("x.map"),
         fifo + ": cannot read it: it is a named pipe, not a regular file"},
        {"build /dev/zero " + Scratch("x.map"),
         "/dev/zero: cannot read it: it is a character device, not a regular file"},
        {"build " + text + " " + Scratch("no-such-folder/o.map"),
         "cannot write " + Scratch("no-such-folder/o.map") + ": the folder " +
             Scratch("no-such-folder") + " does not exist"},
        {"build " + text + " " + fifo,
         "cannot write " + fifo + ": it is a named pipe, not a regular file"},
        {"new --force " + fifo,
         "cannot write " + fifo + ": it is a named pipe, not a regular file"},
        {"new " + fifo, "cannot write " + fifo + ": it exists already (--force replaces it)"},
        {"render " + good + " --force " + fifo,
         "cannot write " + fifo + ": it is a named pipe, not a regular file"},
        {"dump " + fifo, fifo + ": cannot read it: it is a named pipe, not a regular file"},
        {"check /dev/zero",
         "/dev/zero: cannot read it: it is a character device, not a regular file"},
        {"dump " + Scratch("no-such.map"),
         Scratch("no-such.map") + ": cannot read it: no such file or folder"},
        {"dump " + locked, locked + ": cannot read it: it is a folder, not a map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const RunResult r = RunTool(c.Args);
        EXPECT_EQ(r.Status, 1) << r.Err;
        EXPECT_EQ(r.Err, "pellory-map: " + c.Err + "\n");
        EXPECT_EQ(r.Err.find("I/O error"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(Scratch("x.map")));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// new and render never replace a file unless told to, and write it whole.
TEST(MapToolProgram, NewAndRenderKeepAnExistingFileWithoutForce) {
    const std::string map = Scratch("level.map");
    const std::string picture = Scratch("level.ppm");
    WriteFile(map, "mine");
    WriteFile(picture, "mine too");
    EXPECT_EQ(RunTool("new " + map).Status, 1);
    const std::string source = Scratch("source.map");
    ASSERT_EQ(RunTool("new " + source).Status, 0);
    const RunResult render = RunTool("render " + source + " " + picture);
    EXPECT_EQ(render.Status, 1);
    EXPECT_EQ(render.Err, "pellory-map: cannot write " + picture +
                              ": it exists already (--force replaces it)\n");
    EXPECT_EQ(ReadFile(map), "mine");
    EXPECT_EQ(ReadFile(picture), "mine too");

    ASSERT_EQ(RunTool("new --force " + map).Status, 0);
    EXPECT_EQ(ReadFile(map).size(), pmap::StarterLevel().size() * CLines::RecordSize);
    ASSERT_EQ(RunTool("render --force " + map + " " + picture).Status, 0);
    EXPECT_EQ(ReadFile(picture).substr(0, 3), "P6\n");
    // The folder holds the files and no temporary one.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(ScratchDir())) {
        const std::string n = e.path().filename().string();
        if (n != "run.out" && n != "run.err") {
            names.push_back(n);
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"level.map", "level.ppm", "source.map"}));
}

// A map the game would not read whole: dump prints what the game reads,
// says why the text will not build back to the same bytes, and fails.
TEST(MapToolProgram, DumpOfAMapNotWholeWarnsAndFails) {
    CLines lines;
    MakeFloors(lines, 3);
    const std::vector<std::uint8_t> bytes = lines.SaveToBytes();
    const std::string cut = Scratch("cut.map");
    WriteFile(cut, std::string(bytes.begin(), bytes.end() - 5));
    const RunResult r = RunTool("dump " + cut);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Out.find("# 2\n"), std::string::npos) << r.Out; // the last record as read
    EXPECT_NE(r.Err.find("pellory-map: " + cut + ": its length, 79 bytes, is not a whole number"),
              std::string::npos)
        << r.Err;

    std::string many;
    for (int i = 0; i < CLines::LineCapacity + 1; ++i) {
        many += std::string(bytes.begin(), bytes.begin() + CLines::RecordSize);
    }
    const std::string full = Scratch("many.map");
    WriteFile(full, many);
    const RunResult m = RunTool("dump " + full);
    EXPECT_EQ(m.Status, 1);
    EXPECT_NE(m.Err.find("pellory-map: " + full + ": more than 2001 records"), std::string::npos)
        << m.Err;
    EXPECT_EQ(m.Err.find("Range check error"), std::string::npos);

    const std::string whole = Scratch("whole.map");
    WriteFile(whole, std::string(bytes.begin(), bytes.end()));
    const RunResult w = RunTool("dump " + whole);
    EXPECT_EQ(w.Status, 0);
    EXPECT_EQ(w.Err, "");
}

// Every problem the check knows, each in a small map made with the engine's
// own editing and saving.
TEST(MapCheck, FindsEachProblemInASmallBadMap) {
    struct Case {
        const char* Name;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*Make)(CLines&);
        const char* Expected; // nullptr: no problem
    };
    const Case cases[] = {
        {"good", [](CLines&) {}, nullptr},
        {"short", [](CLines& L) { L.DeleteLine(180); },
         "only 180 lines: the game needs at least 181"},
        {"tile", [](CLines& L) { L.GetLine(7)->TileIndex = 26; },
         "line 7 (224,500)-(256,500): tile index 26 outside 0..25"},
        {"negative tile", [](CLines& L) { L.GetLine(3)->TileIndex = -1; },
         "tile index -1 outside 0..25"},
        {"far coordinate", [](CLines& L) { L.GetLine(5)->SetY2(30001); },
         "line 5 (160,500)-(192,30001) tile (160,500): coordinate outside the safe range"},
        {"far tile", [](CLines& L) { L.GetLine(6)->TileX = -40000; },
         "coordinate outside the safe range"},
        {"long far line",
         [](CLines& L) {
             CLine* l = L.GetLine(9);
             // Both ends stay nearer to zero than the 30001 refused above, so what is reported is
             // the span of 58000 and not a coordinate.
             l->SetX1(-29000);
             l->SetX2(29000);
         },
         "line 9 (-29000,500)-(29000,500): too long for the engine's 32-bit arithmetic"},
        {"zero-length mover", [](CLines& L) { L.GetLine(179)->SetX2(L.GetLine(179)->X1); },
         "line 179 (5728,500)-(5728,500) has zero length"},
        {"wall 180",
         [](CLines& L) {
             // Equal x at both ends with y at 500 and 400 turns the floor into a wall; without the
             // change of y it would be a zero-length line, which the case before covers.
             L.GetLine(180)->SetX2(L.GetLine(180)->X1);
             L.GetLine(180)->SetY2(400);
         },
         "line 180 (5760,500)-(5760,400) is a wall, but the game moves it as a platform"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CLines lines;
        // 181 is the fewest lines the game accepts, which makes the two platforms, 179 and 180,
        // the last two.
        MakeFloors(lines, 181);
        c.Make(lines);
        const std::string map = Scratch("check.map");
        // The map goes through a file because CheckMapFile reads from disk, so the loader is
        // tested along with the check.
        lines.SaveToFile(map);
        const pmap::CheckReport r = pmap::CheckMapFile(map);
        if (!c.Expected) {
            // The good map must have no problems of any kind, including those that would not stop
            // the game. The streamed text is evaluated on failure alone, so front() is not called
            // on an empty list.
            EXPECT_TRUE(r.Problems.empty()) << r.Problems.front().Text;
            continue;
        }
        // The one fault that stops the game; a tile moved off its line may
        // also be reported as drawn wrong.
        std::vector<pmap::Problem> rejecting;
        std::copy_if(r.Problems.begin(), r.Problems.end(), std::back_inserter(rejecting),
                     [](const pmap::Problem& P) { return P.Rejects; });
        // An ASSERT, because the next line reads the first element.
        ASSERT_EQ(rejecting.size(), 1u);
        EXPECT_NE(rejecting[0].Text.find(c.Expected), std::string::npos) << rejecting[0].Text;
        EXPECT_TRUE(r.GameRejects());
    }
}

// Matches a part of the text, so tests need not repeat the line and coordinates at the front of a
// message.
bool HasProblem(const pmap::CheckReport& R, const std::string& Text) {
    for (const pmap::Problem& p : R.Problems) {
        if (p.Text.find(Text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(MapCheck, CountsKindsAndFlagsCutAndOverfullFiles) {
    CLines lines;
    MakeFloors(lines, 181);
    lines.AddLine({40, 100}, {40, 200}); // wall
    lines.AddLine({50, 50}, {50, 50});   // zero length
    // Their tiles where the game draws them whenever they show.
    lines.GetLine(181)->TileX = 8;
    lines.GetLine(181)->TileY = 100;
    lines.GetLine(182)->TileX = 18;
    lines.GetLine(182)->TileY = 50;
    const std::string map = Scratch("counts.map");
    lines.SaveToFile(map);
    pmap::CheckReport r = pmap::CheckMapFile(map);
    // The three kinds do not overlap: 1 wall, 181 floors and 1 zero-length line make up the 183.
    EXPECT_EQ(r.Lines, 183);
    EXPECT_EQ(r.Walls, 1);
    EXPECT_EQ(r.Floors, 181);
    EXPECT_EQ(r.ZeroLength, 1);
    EXPECT_TRUE(r.Problems.empty());

    // A cut record: the loader still makes a line of it, its missing bytes zero.
    std::ofstream(map, std::ios::binary | std::ios::app) << "abc";
    r = pmap::CheckMapFile(map);
    EXPECT_EQ(r.Lines, 184);
    EXPECT_TRUE(HasProblem(r, "file length 5127 is not a multiple of 28"));

    // One record more than the table holds, all zero. Each has both ends at the origin and counts
    // as zero-length, and the loader stops at its capacity of 2001.
    std::string bytes(static_cast<std::size_t>(CLines::LineCapacity + 1) * 28, '\0');
    WriteFile(map, bytes);
    r = pmap::CheckMapFile(map);
    EXPECT_EQ(r.Lines, CLines::LineCapacity);
    EXPECT_EQ(r.ZeroLength, CLines::LineCapacity);
    EXPECT_TRUE(HasProblem(r, "more than 2001 records"));
}

TEST(MapToolProgram, CheckPrintsCountsAndFailsOnProblems) {
    CLines lines;
    MakeFloors(lines, 181);
    const std::string map = Scratch("cli-check.map");
    lines.SaveToFile(map);
    RunResult r = RunTool("check " + map);
    EXPECT_EQ(r.Status, 0);
    // Compared in full, so a change to the wording or order of the summary fails here.
    EXPECT_EQ(r.Out, "lines: 181\nwalls: 0\nfloors: 181\nzero-length lines: 0\nproblems: none\n");

    lines.GetLine(2)->TileIndex = 40;
    lines.DeleteLine(0);
    lines.SaveToFile(map);
    r = RunTool("check " + map);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Out.find("problems: 2\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("tile index 40"), std::string::npos);
    EXPECT_NE(r.Out.find("only 180 lines"), std::string::npos);
}

// The picture puts the tile art at the tile position and leaves its key
// colour out.
TEST(MapRender, ComposesTilesAtTheirPositionsWithoutKeyColour) {
    const pmap::TileArt& art = pmap::EmbeddedTileArt();
    ASSERT_EQ(art.Tiles.size(), 26u);
    const pmap::Image& hill = art.Tiles[8]; // S9: surface from row 24 down to row 0
    ASSERT_EQ(hill.Width, 32);
    ASSERT_EQ(hill.Height, 64);

    CLines lines;
    lines.AddLine({100, 224}, {132, 200});
    lines.GetLine(0)->TileX = 100;
    lines.GetLine(0)->TileY = 200;
    lines.GetLine(0)->TileIndex = 8;
    pmap::RenderOptions options;
    options.DrawLines = false;
    const pmap::Image img = pmap::RenderLevel(lines, options);
    EXPECT_EQ(img.Width, 132 + 32);
    EXPECT_EQ(img.Height, 224 + 96);
    const auto at = [](const pmap::Image& I, int X, int Y) {
        const std::uint8_t* p = &I.Rgb[(static_cast<std::size_t>(Y) * I.Width + X) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Earth well below the surface comes from the picture.
    EXPECT_EQ(at(img, 100 + 5, 200 + 50), at(hill, 5, 50));
    // Above the surface the key colour is left out: the sky shows.
    EXPECT_EQ(at(hill, 2, 2), (std::vector<int>{12, 0, 255}));
    EXPECT_NE(at(img, 102, 202), (std::vector<int>{12, 0, 255}));
    // The game's key rule is at 16 bits: a colour one step off the key in
    // its low bits is left out as well, as the game leaves it out.
    EXPECT_TRUE(pellory::art::IsKeyColour({13, 1, 254}, pellory::art::GrassKey));
    EXPECT_FALSE(pellory::art::IsKeyColour({12, 4, 255}, pellory::art::GrassKey));
}

// A hostile map draws in bounded time: lines across the whole int32 plane are
// cut to the picture, and the picture's size is capped.
TEST(MapRender, HostileCoordinatesDrawQuickly) {
    CLines lines;
    MakeFloors(lines, 181);
    // Both ends have equal x and y, so the line passes through (0, 0) and every point where x = y,
    // which is where the pixel below is taken.
    lines.AddLine({INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX});
    lines.AddLine({INT32_MAX, 0}, {INT32_MAX, 1});
    lines.GetLine(182)->TileX = INT32_MIN;
    lines.GetLine(182)->TileIndex = 99;
    const pmap::Image img = pmap::RenderLevel(lines, {});
    // Measured size would be over two thousand million pixels each way; these are the renderer's
    // caps.
    EXPECT_EQ(img.Width, 8192);
    EXPECT_EQ(img.Height, 4096);
    // The diagonal crosses the picture through its corner.
    const std::uint8_t* p = &img.Rgb[(static_cast<std::size_t>(100) * img.Width + 100) * 3];
    // The plain floor colour, which shows that clipping kept the line on its true course. The row
    // of floors at y = 500 does not touch this pixel.
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 255, 90}));
}

// pellory-map reach: its answer and exit status on small levels and bad input.
// A standing jump rises 128 px: a ledge 100 px up is reached, a floor 150 px
// up is not.
TEST(MapToolProgram, ReachExits) {
    auto save = [](const std::string& Name, const std::vector<std::array<int32_t, 4>>& Recs) {
        CLines lines;
        for (const auto& r : Recs) {
            lines.AddLine({r[0], r[1]}, {r[2], r[3]});
        }
        const std::string path = Scratch(Name);
        lines.SaveToFile(path);
        return path;
    };
    const std::array<int32_t, 4> ground{0, 400, 800, 400}, left{20, 0, 20, 400},
        right{780, 0, 780, 400}, ledge{650, 300, 750, 300}, high{200, 250, 350, 250};
    const std::string reachable = save("reach-all.map", {ground, left, right, ledge});
    const std::string unreachable = save("reach-high.map", {ground, left, right, ledge, high});
    const std::string pit =
        save("reach-pit.map", {{0, 400, 300, 400}, {400, 400, 800, 400}, left, right});
    const std::string cut = Scratch("reach-cut.map");
    WriteFile(cut, ReadFile(reachable).substr(0, 40));
    const std::string empty = Scratch("reach-empty.map");
    WriteFile(empty, "");

    struct Case {
        std::string Args;
        int Status;
        std::string Out; // expected within stdout (or stderr for status 2)
    };
    const Case cases[] = {
        {"reach " + reachable + " --from 100,390", 0,
         "reach: 2 of 2 floors reached by the search, 0 not reached\ntried: "},
        {"reach " + reachable + " --from 100,390", 0,
         " frames of walks, drops, jumps and platform rides from (100,390)\n"
         "falls out of the level: 0\n"},
        {"reach " + unreachable + " --from 100,390", 1,
         "line 4: 200 250 350 250\nreach: 2 of 3 floors reached by the search, 1 not reached\n"},
        // Why: the ground's best jump tops out 22 px under the floor; lowered
        // that much (checked by a search), it is reached.
        {"reach " + unreachable + " --from 100,390 --why 4", 1,
         "why line 4: not reached by the search; nearest reached floor: line 0; best jump "
         "tried: "},
        {"reach " + unreachable + " --from 100,390 --why 4", 1,
         ", tops out 22 px below this floor"},
        {"reach " + unreachable + " --from 100,390 --why 4", 1,
         "; lower this floor by 22 px and the search reaches it\n"},
        {"reach " + unreachable + " --from 100,390 --why 3", 1,
         "why line 3: reached by the search\n"},
        {"reach " + unreachable + " --why 1", 2, "--why 1: not a floor"},
        {"reach " + unreachable + " --why 5", 2, "--why 5: no such line (the map has 5)"},
        {"reach " + unreachable + " --why -1", 2, "--why wants a line number, not '-1'"},
        {"reach " + unreachable + " --why", 2, "usage:"},
        {"reach " + unreachable + " --from 300,240", 0, "3 of 3 floors"},
        {"reach " + pit + " --from 100,390", 0, "\n  below the level at ("},
        {"reach " + unreachable, 1, "3 not reached"}, // the game's start, above the level
        {"reach " + Scratch("no-such.map"), 2,
         "no-such.map: cannot read it: no such file or folder"},
        {"reach " + cut, 2, "not a map"},
        {"reach " + empty, 2, "not a map"},
        {"reach " + reachable + " --from 100", 2, "--from wants X,Y"},
        {"reach " + reachable + " --from 1,2x", 2, "--from wants X,Y"},
        {"reach " + reachable + " --from 1,99999999999", 2, "--from wants X,Y"},
        {"reach " + reachable + " --from", 2, "usage:"},
        {"reach " + reachable + " --frobnicate", 2, "usage:"},
        {"reach", 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const RunResult r = RunTool(c.Args);
        EXPECT_EQ(r.Status, c.Status) << r.Out << r.Err;
        const std::string& text = c.Status == 2 ? r.Err : r.Out;
        EXPECT_NE(text.find(c.Out), std::string::npos) << text;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The maker's helpers

CLines& Load(CLines& Lines, const std::vector<pmap::Record>& Records) {
    // Encodes the records and loads them as a map file's bytes, so the engine builds its links in
    // the records' order. Lines is returned so that a call can be passed straight to CheckLevel.
    Lines.LoadFromBytes(EncodeMapRecords(Records));
    return Lines;
}

TEST(MapMaker, StarterLevelPassesTheCheckAndPlays) {
    const std::vector<pmap::Record> level = pmap::StarterLevel();
    ASSERT_EQ(level.size(), static_cast<std::size_t>(pellory::GameMinimumLines));
    CLines lines;
    const pmap::CheckReport r = pmap::CheckLevel(Load(lines, level));
    EXPECT_TRUE(r.Problems.empty()) << r.Problems.front().Text;

    // The game's own set-up and tick: the walker lands on the ground, walks
    // right along it, and the elevator comes down to the ground.
    CEngine engine;
    pellory::PlaceWalkerAtStart(engine);
    Load(engine, level);
    pellory::ConfigureEngine(engine);
    const int32_t elevatorY = engine.GetLine(pellory::Elevator.LineIndex)->Y1;
    int32_t lowest = elevatorY;
    for (int tick = 0; tick < 240; ++tick) {
        int32_t cx = 0, cy = 0;
        pellory::StepFrame(engine, cx, cy);
        pellory::HoldKeys(engine, tick > 40 ? pellory::RightKey : pellory::NoKeys);
        lowest = std::max(lowest, engine.GetLine(pellory::Elevator.LineIndex)->Y1);
    }
    EXPECT_TRUE(engine.OnGround);
    EXPECT_EQ(engine.WalkerY, 1280);
    EXPECT_GT(engine.WalkerX, pellory::StartX + 500);
    EXPECT_EQ(lowest, 1280) << "the elevator reaches the ground";

    // The map tool writes the same level.
    const std::string map = Scratch("new.map");
    const RunResult made = RunTool("new " + map);
    ASSERT_EQ(made.Status, 0) << made.Err;
    EXPECT_EQ(RunTool("check " + map).Status, 0);
    CLines saved;
    saved.LoadFromFile(map);
    EXPECT_EQ(saved.SaveToBytes(), EncodeMapRecords(level));
}

// A journey level: the starter level with a description beside it.
TEST(MapToolProgram, JourneyLevelIsPrintedCheckedAndItsRouteWritten) {
    const std::string map = Scratch("trip.map");
    const std::string level = Scratch("trip.level");
    ASSERT_EQ(RunTool("new " + map).Status, 0);
    const std::string head = "pellory-level 1\nname Trip\nstart 160,1206\nexit 700,1280\n";
    WriteFile(level, head + "fruit 400,1240\ncheckpoint 300,1280\n");

    const RunResult shown = RunTool("level " + map);
    EXPECT_EQ(shown.Status, 0) << shown.Err;
    EXPECT_EQ(shown.Out, "name Trip\nstart 160,1206\nexit 700,1280\nfruit 400,1240\n"
                         "checkpoint 300,1280\n");

    const RunResult checked = RunTool("check " + map);
    EXPECT_EQ(checked.Status, 0) << checked.Out;
    EXPECT_NE(checked.Out.find("journey level: Trip\npar: "), std::string::npos) << checked.Out;

    const std::string route = Scratch("trip.route");
    const RunResult written = RunTool("reach " + map + " --route-to-exit " + route);
    ASSERT_EQ(written.Status, 0) << written.Err;
    const std::string keys = ReadFile(route);
    EXPECT_NE(checked.Out.find("par: " + std::to_string(keys.size()) + " frames"),
              std::string::npos)
        << checked.Out;
    EXPECT_TRUE(std::all_of(keys.begin(), keys.end(), [](char k) { return (k & ~7) == 0; }));

    // Each failure names the file, the line and the spot.
    struct Case {
        std::string Text;
        std::string Said;
    } cases[] = {
        {head + "fruit 400,100\n", level + ":5): cannot be collected"},
        {head + "fruit 99999,1000\n", level + ":5: fruit 99999,1000 is outside the level"},
        {head + "bonus 1,1\n", level + ":5: 'bonus' is not understood"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        WriteFile(level, c.Text);
        const RunResult bad = RunTool("check " + map);
        EXPECT_EQ(bad.Status, 1);
        EXPECT_NE(bad.Out.find(c.Said), std::string::npos) << bad.Out;
    }
    fs::remove(level);
    const RunResult none = RunTool("level " + map);
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find(level + ": No such file"), std::string::npos) << none.Err;
    EXPECT_EQ(RunTool("reach " + map + " --route-to-exit " + route).Status, 1);
}

TEST(MapMaker, GroundChainsShareEndsAndShowEveryTile) {
    struct Case {
        CPoint A, B;
        int32_t Depth;
        int32_t Segments, Tile, EndY; // the surface's segments, tile and last y
    };
    const Case cases[] = {
        {{0, 1000}, {2000, 1000}, 0, 63, 0, 1000}, // flat, 2000 px rounded to tiles
        {{0, 1000}, {320, 850}, 0, 10, 2, 840},    // gentle rise: 16 a tile
        {{320, 1000}, {0, 700}, 0, 10, 5, 1020},   // drawn right to left: a steep fall
        {{0, 1000}, {96, 1002}, 100, 3, 0, 1000},  // nearly flat, two earth layers
        {{5, 1000}, {5, 900}, 0, 1, 4, 968},       // no width: one tile
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A.X) + "," + std::to_string(c.B.Y));
        const std::vector<pmap::Record> chain = pmap::GroundChain(c.A, c.B, c.Depth);
        const int32_t layers = (c.Depth + 55) / 56;
        ASSERT_EQ(chain.size(), static_cast<std::size_t>(c.Segments * (1 + layers)));
        const auto surface = chain.end() - c.Segments;
        for (auto it = chain.begin(); it != chain.end(); ++it) {
            EXPECT_TRUE(pmap::TileAlwaysDrawn(*it));
            if (it < surface) {
                EXPECT_TRUE(IsPoint(*it)) << "earth hangs on points";
                continue;
            }
            EXPECT_EQ(it->X2 - it->X1, 32);
            EXPECT_EQ(it->TileIndex, c.Tile);
            EXPECT_EQ(it->TileX, it->X1);
            if (it > surface) {
                EXPECT_EQ(it->X1, (it - 1)->X2);
                EXPECT_EQ(it->Y1, (it - 1)->Y2);
            }
        }
        EXPECT_EQ(chain.back().Y2, c.EndY);
        CLines lines;
        pmap::CheckReport r = pmap::CheckLevel(Load(lines, chain));
        EXPECT_EQ(r.Problems.size(), 1u) << "only the level's size";
    }
}

TEST(MapMaker, WallsCarryBlocksAndComeBeforeTheirFloors) {
    const std::vector<pmap::Record> wall = pmap::WallWithBlocks({100, 1000}, {100, 800});
    ASSERT_EQ(wall.size(), 7u); // 200 px: seven blocks, the top one reaching above
    // The wall's own block sits at its foot, 1000 - 32 = 968, and to its left, 100 - 32 = 68. The
    // other six go up by 32 from 936 to 776, the last covering the wall's top at 800.
    EXPECT_EQ(wall[0], (pmap::Record{100, 800, 100, 1000, 68, 968, 17}));
    for (const pmap::Record& r : wall) {
        EXPECT_TRUE(pmap::TileAlwaysDrawn(r));
    }
    // A floor drawn first from the wall's foot: the game would not link them.
    std::vector<pmap::Record> level = {{100, 1000, 132, 1000, 100, 1000, 0}};
    // The floor keeps index 0 and the wall line becomes 1, the order under test.
    level.insert(level.end(), wall.begin(), wall.end());
    EXPECT_EQ(pmap::FloorsBeforeWall(level, 1), std::vector<int32_t>{0});
    CLines lines;
    const pmap::CheckReport r = pmap::CheckLevel(Load(lines, level));
    // The level is also too short, so the ordering problem is found by its swap partner and not by
    // its place in the list.
    const auto order = std::find_if(r.Problems.begin(), r.Problems.end(),
                                    [](const pmap::Problem& P) { return P.SwapWith >= 0; });
    ASSERT_NE(order, r.Problems.end());
    EXPECT_EQ(order->Line, 1);
    EXPECT_EQ(order->SwapWith, 0);
    EXPECT_NE(order->Text.find("links to nothing it touches"), std::string::npos) << order->Text;

    const auto moved = pmap::OrderWallsBeforeFloors(level);
    // Each pair holds the wall's old index and the index it moved to, here from 1 to 0; the floor
    // took the wall's place.
    EXPECT_EQ(moved, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    Load(lines, level);
    // Loaded again in the new order, the floor at index 1 is linked to the wall at 0.
    EXPECT_EQ(lines.GetLine(1)->LeftJoinWall, 0);
    EXPECT_TRUE(pmap::FloorsBeforeWall(level, 0).empty());
}

// A wall dragged across the whole plane (the editor's wall tool far out)
// gets no more blocks than a map holds, its lowest ones, instead of memory
// for some 134 million.
TEST(MapMaker, AWallAcrossThePlaneCarriesAtMostAMapOfBlocks) {
    const std::vector<MapRecord> wall = pmap::WallWithBlocks({0, INT32_MIN}, {0, INT32_MAX});
    ASSERT_EQ(wall.size(), static_cast<std::size_t>(CLines::LineCapacity));
    EXPECT_EQ(wall[0].Y2, INT32_MAX);
    EXPECT_EQ(wall[1].TileY, INT32_MAX - 2 * 32);
    EXPECT_EQ(wall.back().TileY, INT32_MAX - 2001 * 32);
}

// A wall laid by the editor stops the walker at the blocks' picture from
// either side, in the game's own tick; the wall of WallWithBlocks, only at
// its line, lets a walker from the left into the blocks, where the tiles
// hide it. The ground under it links to the face it starts on.
TEST(MapMaker, AFreeStandingWallStopsTheWalkerAtTheBlocksFromBothSides) {
    constexpr int32_t ground = 1280, wallX = 1024, blocksLeft = wallX - 32;
    const auto level = [&](bool Free) {
        std::vector<pmap::Record> l = pmap::GroundChain({0, ground}, {2048, ground});
        const CPoint top{wallX, ground - 96}, foot{wallX, ground};
        const auto wall =
            Free ? pmap::FreeStandingWall(top, foot) : pmap::WallWithBlocks(top, foot);
        l.insert(l.end(), wall.begin(), wall.end());
        pmap::OrderWallsBeforeFloors(l);
        return l;
    };
    const auto stopAt = [&](const std::vector<pmap::Record>& L, int32_t X, pellory::FrameKeys K) {
        CEngine engine;
        Load(engine, L);
        engine.WalkerX = X;
        engine.WalkerY = ground - 40;
        pellory::ConfigureEngine(engine);
        for (int tick = 0; tick < 200; ++tick) {
            int32_t cx = 0, cy = 0;
            pellory::StepFrame(engine, K, cx, cy);
        }
        EXPECT_TRUE(engine.OnGround);
        return engine.WalkerX;
    };
    const std::vector<pmap::Record> free = level(true);
    const int32_t fromLeft = stopAt(free, 800, pellory::RightKey);
    const int32_t fromRight = stopAt(free, blocksLeft + (wallX - 1) - 800, pellory::LeftKey);
    EXPECT_LT(fromLeft, blocksLeft);
    EXPECT_GT(fromRight, wallX);
    // Started as mirror images about the blocks' middle column, the walkers
    // stop as mirror images: the same gap to the picture on both sides.
    EXPECT_EQ(fromLeft + fromRight, blocksLeft + (wallX - 1)) << fromLeft << " " << fromRight;
    EXPECT_GT(stopAt(level(false), 800, pellory::RightKey), blocksLeft) << "the fault it mends";

    // The picture is the old wall's, and the check finds nothing to report:
    // the face's tile is drawn again by a later line of the wall.
    std::vector<pmap::Record> level181 = free;
    level181.resize(pellory::Lift.LineIndex, pmap::Filler());
    const std::vector<pmap::Record> starter = pmap::StarterLevel();
    level181.push_back(starter[pellory::Lift.LineIndex]);
    level181.push_back(starter[pellory::Elevator.LineIndex]);
    CLines lines;
    const pmap::CheckReport r = pmap::CheckLevel(Load(lines, level181));
    for (const pmap::Problem& p : r.Problems) {
        ADD_FAILURE() << p.Text;
    }
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        const CLine& f = *lines.GetLine(i);
        if (!f.IsWall && f.X1 == blocksLeft && f.Y1 == ground && f.X2 > f.X1) {
            ASSERT_GE(f.LeftJoinWall, 0);
            const CLine& face = *lines.GetLine(f.LeftJoinWall);
            EXPECT_TRUE(face.IsWall);
            EXPECT_EQ(face.X1, blocksLeft);
        }
    }
}

// A tile its line does not always draw is fine only where a copy that is
// always drawn, at the same place, makes the picture the same.
TEST(MapCheck, ATileRepeatedByALineAlwaysDrawnIsFine) {
    const std::vector<pmap::Record> wall = pmap::FreeStandingWall({500, 1000}, {500, 1100});
    const pmap::Record face = wall.front();
    const pmap::Record block = wall.back(); // the anchor that draws the face's tile
    ASSERT_FALSE(pmap::TileAlwaysDrawn(face));
    const pmap::Record over{0, 0, 0, 0, block.TileX + 8, block.TileY, 17}; // a tile over it
    const pmap::Record aside{0, 0, 0, 0, block.TileX + 400, block.TileY, 17};
    pmap::Record elsewhere = block;
    elsewhere.TileY += 1;
    pmap::Record otherTile = block;
    otherTile.TileIndex = 16;
    struct Case {
        const char* name;
        std::vector<pmap::Record> records;
        bool fine;
    };
    const Case cases[] = {
        {"repeated later", {face, over, block}, true},
        {"repeated earlier", {block, aside, face}, true},
        {"repeated earlier, covered between", {block, over, face}, false},
        {"one pixel off", {face, elsewhere}, false},
        {"another tile", {face, otherTile}, false},
        {"the copy not always drawn either", {face, face}, false},
        {"alone", {face}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto at = std::find(c.records.begin(), c.records.end(), face) - c.records.begin();
        EXPECT_EQ(pmap::TileRepeatedByDrawnLine(c.records, static_cast<int32_t>(at)), c.fine);
    }
}

// The clipping both pictures of a level use: the part inside the box, its
// ends on the box's edges, in the segment's direction; nothing for a segment
// that misses, even one across the whole int32 plane.
TEST(MapGeometry, ClipSegmentKeepsThePartInsideTheBox) {
    const pmap::ClipBox box{0, 0, 100, 50};
    constexpr double big = 2147483647.0, small = -2147483648.0;
    struct Case {
        const char* name;
        std::array<double, 4> in;
        bool kept;
        std::array<double, 4> out;
    };
    const Case cases[] = {
        {"inside", {10, 10, 90, 40}, true, {10, 10, 90, 40}},
        {"across, left to right", {-50, 25, 150, 25}, true, {0, 25, 100, 25}},
        {"across, right to left", {150, 25, -50, 25}, true, {100, 25, 0, 25}},
        {"diagonal through a corner", {-10, -10, 10, 10}, true, {0, 0, 10, 10}},
        {"on the edge", {0, 0, 100, 0}, true, {0, 0, 100, 0}},
        {"a point inside", {5, 5, 5, 5}, true, {5, 5, 5, 5}},
        {"a point outside", {-5, 5, -5, 5}, false, {}},
        {"parallel, outside", {-10, 60, 200, 60}, false, {}},
        {"passing a corner", {90, -20, 120, 10}, false, {}},
        {"across the plane", {small, 25, big, 25}, true, {0, 25, 100, 25}},
        {"across the plane, missing", {small, small, big, small + 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<double, 4> v = c.in;
        ASSERT_EQ(pmap::ClipSegment(v[0], v[1], v[2], v[3], box), c.kept);
        if (c.kept) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR(v[i], c.out[i], 1e-6) << i;
            }
        }
    }
}

TEST(MapCheck, TheShippedLevelShowsEveryTileAndLinksEveryWall) {
    CLines lines;
    pmap::ReadLevelTextFile(PELLORY_LEVEL_TEXT, lines);
    const pmap::CheckReport r = pmap::CheckLevel(lines);
    // Reports each problem as a failure of its own, so one run shows everything wrong with the
    // level.
    for (const pmap::Problem& p : r.Problems) {
        ADD_FAILURE() << p.Text;
    }
    // A tile hung off its line's reach is reported with its line.
    lines.GetLine(20)->TileX += 200;
    const pmap::CheckReport moved = pmap::CheckLevel(lines);
    ASSERT_EQ(moved.Problems.size(), 1u);
    EXPECT_EQ(moved.Problems[0].Line, 20);
    // A misplaced tile is a drawing fault: it is reported, but the game would still accept the
    // level.
    EXPECT_FALSE(moved.GameRejects());
}
