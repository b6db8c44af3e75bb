// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepad mappings file: which lines count, what is reported, and the
// files that are refused or read only in part.
#include "gamepad_mappings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace dx;

namespace {

const std::string Guid = "03000000AB1200003412000001000000";
const std::string Lower = "03000000ab1200003412000001000000";

// A folder of the test's own, removed after it.
struct ScratchDir {
    std::filesystem::path path;
    ScratchDir() {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path = std::filesystem::temp_directory_path() /
               ("padmap-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
};

} // namespace

TEST(GamepadMappings, LinesOfThisPlatformCountAndTheOthersAreReported) {
    const std::string text = "# my pads\n"
                             "\n"
                             "not a mapping\n" +
                             Guid + ",Pad elsewhere,a:b1,platform:NoSuchSystem,\r\n" + "  " + Guid +
                             ",Pad,a:b5,platform:Linux,\r\n" + std::string(32, 'g') +
                             ",bad GUID,a:b1,\n" + std::string(5000, 'x') + "\n" + Guid + ",\n" +
                             std::string(31, '0') + '\0' + ",nul,\n" +
                             "05000000000000000000000000000000,Any platform,a:b0\n";
    const TGamepadMappings m = ParseGamepadMappings(text, "linux");
    ASSERT_EQ(m.ByGuid.size(), 2u);
    EXPECT_EQ(m.ByGuid.at(Lower), Guid + ",Pad,a:b5,platform:Linux,");
    EXPECT_EQ(m.ByGuid.count("05000000000000000000000000000000"), 1u);
    const std::vector<std::string> expected = {
        "line 3: no device GUID (32 hexadecimal digits and a comma) at the start",
        "line 6: no device GUID (32 hexadecimal digits and a comma) at the start",
        "line 7: too long for a mapping", "line 8: no device name after the GUID",
        "line 9: not text"};
    EXPECT_EQ(m.Problems, expected);
    EXPECT_EQ(m.MoreProblems, 0u);

    // A device met again: its last good line is the one SDL would keep.
    const TGamepadMappings again = ParseGamepadMappings(
        Guid + ",First,a:b1\n" + Lower + ",Second,a:b2\n" + Guid + ",\n", "Linux");
    EXPECT_EQ(again.ByGuid.at(Lower), Lower + ",Second,a:b2");
}

// Two hundred thousand bad lines are twenty problems and one count.
TEST(GamepadMappings, ProblemsAreReportedUpToALimitAndCountedPastIt) {
    std::string text;
    for (int i = 0; i < 200'000; ++i) {
        text += "junk\n";
    }
    const TGamepadMappings m = ParseGamepadMappings(text, "Linux");
    EXPECT_EQ(m.Problems.size(), MaxReportedMappingProblems);
    EXPECT_EQ(m.Problems.front().rfind("line 1:", 0), 0u);
    EXPECT_EQ(m.MoreProblems, 200'000 - MaxReportedMappingProblems);
}

TEST(GamepadMappings, OnlyARegularFileIsReadAndOnlyUpToTheLimit) {
    ScratchDir dir;
    const auto at = [&](const char* name) { return (dir.path / name).string(); };

    TMappingsFile missing = ReadGamepadMappingsFile(at("none.txt"), "Linux");
    EXPECT_FALSE(missing.Opened);
    EXPECT_EQ(missing.Error, "") << "no file is no error";

    // A pipe nobody writes to would wait for ever; a device never ends.
    ASSERT_EQ(::mkfifo(at("fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path / "zero.txt");
    for (const char* name : {"fifo.txt", "zero.txt"}) {
        SCOPED_TRACE(name);
        const TMappingsFile f = ReadGamepadMappingsFile(at(name), "Linux");
        EXPECT_FALSE(f.Opened);
        EXPECT_NE(f.Error.find("not a regular file"), std::string::npos) << f.Error;
    }

    // A good line, then a gigabyte of one endless line (sparse: nothing is
    // written to disk): read up to the limit, the cut line left out.
    { std::ofstream(at("huge.txt"), std::ios::binary) << Guid << ",Pad,a:b5\n"; }
    ASSERT_EQ(::truncate(at("huge.txt").c_str(), 1LL << 30), 0);
    const TMappingsFile huge = ReadGamepadMappingsFile(at("huge.txt"), "Linux");
    ASSERT_TRUE(huge.Opened) << huge.Error;
    EXPECT_EQ(huge.Mappings.ByGuid.size(), 1u);
    ASSERT_EQ(huge.Mappings.Problems.size(), 1u);
    EXPECT_EQ(huge.Mappings.Problems[0], "larger than 4 MiB; the rest is ignored");

    // Just at the limit is whole.
    {
        std::string text = Guid + ",Pad,a:b5\n";
        while (text.size() + 200 < MaxGamepadMappingsFileSize) {
            text += "# " + std::string(97, '-') + "\n";
        }
        text += "#";
        text.resize(MaxGamepadMappingsFileSize - 1, '-');
        text += '\n';
        std::ofstream(at("full.txt"), std::ios::binary) << text;
    }
    const TMappingsFile full = ReadGamepadMappingsFile(at("full.txt"), "Linux");
    EXPECT_TRUE(full.Opened);
    EXPECT_EQ(full.Mappings.ByGuid.size(), 1u);
    EXPECT_TRUE(full.Mappings.Problems.empty());
}

TEST(GamepadMappings, ADeviceIsLookedUpAsSdlLooksItUp) {
    // CRC in bytes 2-3 (hex 4..7), version in bytes 12-13 (hex 24..27).
    EXPECT_EQ(MappingGuidsFor("0300ABCD5e0400008e02000010010000"),
              (std::vector<std::string>{"0300abcd5e0400008e02000010010000",
                                        "030000005e0400008e02000010010000",
                                        "030000005e0400008e02000000000000"}));
    EXPECT_EQ(MappingGuidsFor("03000000000000000000000000000000"),
              (std::vector<std::string>{"03000000000000000000000000000000"}));
    EXPECT_TRUE(MappingGuidsFor("not a guid").empty());
}
