// SPDX-License-Identifier: GPL-3.0-or-later
// The map file: records, round trip, file errors, the 2001-line limit,
// truncated files, and saves that fail without tearing the old map.
#include "engine.h"
#include "level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using test::AddSegs;

namespace {

using Record = MapRecord;

std::vector<uint8_t> Encode(const std::vector<Record>& records) {
    return EncodeMapRecords(records);
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void ExpectLineIs(CLines& set, int32_t i, const Record& r) {
    SCOPED_TRACE(testing::Message() << "line " << i);
    const CLine* L = set.GetLine(i);
    EXPECT_EQ(L->X1, r.X1);
    EXPECT_EQ(L->Y1, r.Y1);
    EXPECT_EQ(L->X2, r.X2);
    EXPECT_EQ(L->Y2, r.Y2);
    EXPECT_EQ(L->TileX, r.TileX);
    EXPECT_EQ(L->TileY, r.TileY);
    EXPECT_EQ(L->TileIndex, r.TileIndex);
}

/// A fresh directory per test, removed afterwards.
class MapFileTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/pellory-map-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    fs::path dir_;
};

/// What a file operation run as another user came to.
enum class Outcome { NoError, AccessDenied, OtherError, CouldNotRun };

std::ostream& operator<<(std::ostream& out, Outcome o) {
    const char* names[] = {"no error", "File access denied", "another error",
                           "could not run as user nobody"};
    return out << names[static_cast<int>(o)];
}

/// Runs Body where file permissions bind. Root reads and writes whatever the
/// mode says, and the tests run as root in CI: there Body runs in a child
/// process as user nobody (uid and gid 65534, no supplementary groups, as
/// `setpriv --reuid=nobody --regid=nogroup --clear-groups` would), after
/// `Dir` is handed to that user. Anyone else runs it here.
template <class F> Outcome AsUnprivilegedUser(const fs::path& Dir, F Body) {
    if (::geteuid() != 0) {
        return Body();
    }
    if (::chown(Dir.c_str(), 65534, 65534) != 0) {
        return Outcome::CouldNotRun;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        return Outcome::CouldNotRun;
    }
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0 || ::geteuid() == 0) {
            ::_exit(static_cast<int>(Outcome::CouldNotRun));
        }
        ::_exit(static_cast<int>(Body()));
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return Outcome::CouldNotRun;
    }
    return static_cast<Outcome>(WEXITSTATUS(status));
}

const std::vector<Record> kSample = {
    {0, 1300, 2000, 1300, 0, 1290, 3},
    {400, 1200, 400, 1300, 392, 1200, 7}, // a wall
    {400, 1300, 800, 1250, 400, 1250, 1}, // joins the wall
    {400, 1250, 600, 1250, -5, 1, 2},     // passes it
    {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, -1, -2, INT32_MIN},
    {9, 9, 9, 9, 0, 0, 0}, // zero length
};

} // namespace

TEST_F(MapFileTest, RecordsBecomeLines) {
    Write("123.map", Encode(kSample));
    CLines set;
    set.LoadFromFile(Path("123.map"));
    ASSERT_EQ(set.LineCount, static_cast<int32_t>(kSample.size()));
    for (size_t i = 0; i < kSample.size(); ++i) {
        ExpectLineIs(set, static_cast<int32_t>(i), kSample[i]);
        EXPECT_EQ(set.GetLine(static_cast<int32_t>(i))->Index, static_cast<int32_t>(i));
    }
    // Wall flags and links are rebuilt while loading.
    EXPECT_TRUE(set.GetLine(1)->IsWall);
    EXPECT_EQ(set.GetLine(2)->LeftJoinWall, 1);
    EXPECT_EQ(set.GetLine(3)->LeftPassWall, 1);
    EXPECT_FALSE(set.GetLine(5)->IsWall);
}

TEST_F(MapFileTest, EmptyFileGivesEmptySet) {
    Write("empty.map", {});
    CLines set;
    AddSegs(set, {{1, 2, 3, 4}});
    set.LoadFromFile(Path("empty.map"));
    EXPECT_EQ(set.LineCount, 0);
    EXPECT_TRUE(set.Cleared);
}

TEST_F(MapFileTest, SaveLoadRoundTrip) {
    Write("in.map", Encode(kSample));
    CLines first;
    first.LoadFromFile(Path("in.map"));
    first.SaveToFile(Path("out.map"));
    EXPECT_EQ(Read("out.map"), Encode(kSample));

    CLines second;
    second.LoadFromFile(Path("out.map"));
    ASSERT_EQ(second.LineCount, first.LineCount);
    for (int32_t i = 0; i < first.LineCount; ++i) {
        SCOPED_TRACE(i);
        const CLine* a = first.GetLine(i);
        const CLine* b = second.GetLine(i);
        EXPECT_EQ(b->X1, a->X1);
        EXPECT_EQ(b->Y1, a->Y1);
        EXPECT_EQ(b->X2, a->X2);
        EXPECT_EQ(b->Y2, a->Y2);
        EXPECT_EQ(b->TileX, a->TileX);
        EXPECT_EQ(b->TileY, a->TileY);
        EXPECT_EQ(b->TileIndex, a->TileIndex);
        EXPECT_EQ(b->IsWall, a->IsWall);
        EXPECT_EQ(b->LeftJoinWall, a->LeftJoinWall);
        EXPECT_EQ(b->LeftPassWall, a->LeftPassWall);
    }
}

TEST_F(MapFileTest, SaveReplacesOldMapAndKeepsItsMode) {
    Write("123.map", Encode(kSample));
    ASSERT_EQ(::chmod(Path("123.map").c_str(), 0640), 0);
    // Run as root, the test can hand the map to another owner first.
    const bool privileged = ::geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(::chown(Path("123.map").c_str(), 65534, 65534), 0);
    }
    CLines set;
    AddSegs(set, {{1, 2, 3, 4}});
    set.SaveToFile(Path("123.map"));
    EXPECT_EQ(Read("123.map"), Encode({{1, 2, 3, 4, 0, 0, 0}}));
    struct stat st {};
    ASSERT_EQ(::stat(Path("123.map").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (privileged) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"123.map"}); // no temporary left

    // Through a symbolic link the file it names is replaced; the link stays.
    fs::create_symlink(Path("123.map"), Path("link.map"));
    CLines two;
    AddSegs(two, {{5, 6, 7, 8}, {9, 10, 11, 12}});
    two.SaveToFile(Path("link.map"));
    EXPECT_TRUE(fs::is_symlink(Path("link.map")));
    EXPECT_EQ(Read("123.map").size(), 56u);
}

TEST_F(MapFileTest, LoadErrors) {
    fs::create_directory(Path("dir.map"));
    Write("plain", {1, 2, 3});
    fs::create_symlink(Path("loop.map"), Path("loop.map"));
    // The game's own texts for its box, and the same in words with the file.
    struct Case {
        std::string path;
        int code;
        std::string message;
        std::string detail;
    };
    const Case cases[] = {
        {Path("missing.map"), ENOENT, "File not found",
         "cannot read " + Path("missing.map") + ": no such file or folder"},
        {Path("no-such-dir/123.map"), ENOENT, "File not found", "no such file or folder"},
        {Path("dir.map"), EISDIR, "File access denied", "it is a folder, not a map"},
        {Path("plain/123.map"), ENOTDIR, "I/O error 20", "a part of the path is not a folder"},
        {Path("loop.map"), ELOOP, "I/O error 40",
         "cannot read " + Path("loop.map") + ": too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CLines set;
        AddSegs(set, {{1, 2, 3, 4}});
        try {
            set.LoadFromFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const CInOutError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_NE(e.Detail.find(c.detail), std::string::npos) << e.Detail;
        }
        // The set was cleared before the file was opened.
        EXPECT_EQ(set.LineCount, 0);
    }
}

TEST_F(MapFileTest, UnreadableFileIsAccessDenied) {
    Write("123.map", Encode(kSample));
    ASSERT_EQ(::chmod(Path("123.map").c_str(), 0), 0);
    const std::string path = Path("123.map");
    const Outcome got = AsUnprivilegedUser(dir_, [&] {
        CLines set;
        try {
            set.LoadFromFile(path);
        } catch (const CInOutError& e) {
            return e.ErrorCode == EACCES && std::string(e.what()) == "File access denied"
                       ? Outcome::AccessDenied
                       : Outcome::OtherError;
        }
        return Outcome::NoError;
    });
    EXPECT_EQ(got, Outcome::AccessDenied);
}

TEST_F(MapFileTest, ReadOnlyMapLoads) {
    Write("123.map", Encode(kSample));
    ASSERT_EQ(::chmod(Path("123.map").c_str(), 0444), 0);
    CLines set;
    set.LoadFromFile(Path("123.map"));
    EXPECT_EQ(set.LineCount, static_cast<int32_t>(kSample.size()));
}

TEST_F(MapFileTest, MessagesForCodes) {
    EXPECT_EQ(CInOutError::MessageFor(ENOENT), "File not found");
    EXPECT_EQ(CInOutError::MessageFor(EACCES), "File access denied");
    EXPECT_EQ(CInOutError::MessageFor(EPERM), "File access denied");
    EXPECT_EQ(CInOutError::MessageFor(EISDIR), "File access denied");
    EXPECT_EQ(CInOutError::MessageFor(EIO), "I/O error 5");
    EXPECT_EQ(CInOutError::MessageFor(ENOSPC), "I/O error 28");
    const CInOutError e(ENOSPC);
    EXPECT_EQ(e.ErrorCode, ENOSPC);
    const std::runtime_error& base = e;
    EXPECT_STREQ(base.what(), "I/O error 28");
}

TEST_F(MapFileTest, RecordLimit) {
    struct Case {
        int records;
        bool rangeError;
    };
    const Case cases[] = {{2000, false}, {2001, false}, {2002, true}, {3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        std::vector<Record> recs;
        for (int i = 0; i < c.records; ++i) {
            recs.push_back({i, -i, i + 1, 7, i * 2, i * 3, i % 50});
        }
        Write("big.map", Encode(recs));
        CLines set;
        bool raised = false;
        try {
            set.LoadFromFile(Path("big.map"));
        } catch (const CRangeError& e) {
            raised = true;
            EXPECT_STREQ(e.what(), "Range check error");
        }
        EXPECT_EQ(raised, c.rangeError);
        // Whatever the file holds, the first 2001 lines are kept.
        const int kept = std::min(c.records, 2001);
        ASSERT_EQ(set.LineCount, kept);
        ExpectLineIs(set, 0, recs[0]);
        ExpectLineIs(set, kept - 1, recs[static_cast<size_t>(kept - 1)]);
    }
}

TEST_F(MapFileTest, TrailingPartialRecordBecomesALine) {
    // Two whole records, then k bytes of a third; the missing bytes read as 0.
    const std::vector<Record> whole = {{1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14}};
    const Record third{-2, 0x01020304, 300, 400, 500, 600, 0x7F000123};
    struct Case {
        size_t k;
        Record expect;
    };
    const Case cases[] = {
        {1, {0xFE, 0, 0, 0, 0, 0, 0}},                        // one byte of X1 (-2 is FE FF FF FF)
        {4, {-2, 0, 0, 0, 0, 0, 0}},                          // X1 whole
        {6, {-2, 0x0304, 0, 0, 0, 0, 0}},                     // half of Y1
        {16, {-2, 0x01020304, 300, 400, 0, 0, 0}},            // both end points, no tile
        {27, {-2, 0x01020304, 300, 400, 500, 600, 0x000123}}, // top byte of TileIndex missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        std::vector<uint8_t> bytes = Encode(whole);
        const std::vector<uint8_t> tail = Encode({third});
        bytes.insert(bytes.end(), tail.begin(), tail.begin() + static_cast<long>(c.k));
        Write("short.map", bytes);
        CLines set;
        set.LoadFromFile(Path("short.map"));
        ASSERT_EQ(set.LineCount, 3);
        ExpectLineIs(set, 0, whole[0]);
        ExpectLineIs(set, 1, whole[1]);
        ExpectLineIs(set, 2, c.expect);
    }

    // A file shorter than one record still gives one line.
    CLines set;
    const std::vector<uint8_t> three = {0x10, 0, 0};
    set.LoadFromBytes(three);
    ASSERT_EQ(set.LineCount, 1);
    ExpectLineIs(set, 0, {0x10, 0, 0, 0, 0, 0, 0});
}

TEST_F(MapFileTest, SaveErrors) {
    fs::create_directory(Path("dir.map"));
    Write("plain", {1});
    fs::create_symlink(Path("loop.map"), Path("loop.map"));
    // Nothing ever reads the pipe: writing into it would wait for good.
    ASSERT_EQ(::mkfifo(Path("pipe.map").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int code;
        std::string message;
        std::string detail;
    };
    const Case cases[] = {
        {Path("dir.map"), EISDIR, "File access denied",
         "cannot write " + Path("dir.map") + ": it is a folder"},
        {Path("no-such-dir/123.map"), ENOENT, "File not found",
         "cannot write " + Path("no-such-dir/123.map") + ": the folder " + Path("no-such-dir") +
             " does not exist"},
        {Path("plain/123.map"), ENOTDIR, "I/O error 20", "a part of the path is not a folder"},
        {Path("loop.map"), ELOOP, "I/O error 40", "too many levels of symbolic links"},
        {Path("pipe.map"), EINVAL, "I/O error 22", "it is a named pipe, not a regular file"},
        {"/dev/full", EINVAL, "I/O error 22", "it is a character device, not a regular file"},
    };
    CLines set;
    AddSegs(set, {{1, 2, 3, 4}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            set.SaveToFile(c.path);
            ADD_FAILURE() << "no error";
        } catch (const CInOutError& e) {
            EXPECT_EQ(e.ErrorCode, c.code);
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_NE(e.Detail.find(c.detail), std::string::npos) << e.Detail;
        }
    }
    EXPECT_TRUE(fs::is_directory(Path("dir.map")));
    EXPECT_TRUE(fs::is_fifo(Path("pipe.map")));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(MapFileTest, FailedSaveLeavesOldMapWhole) {
    const std::vector<uint8_t> old = Encode(kSample);
    Write("123.map", old);
    CLines set;
    for (int32_t i = 0; i < 100; ++i) {
        set.AddLine(CPoint{i, i}, CPoint{i + 1, i});
    }

    // Let writing fail part-way: files may not grow past 1000 bytes, and the
    // signal that would stop the process becomes an EFBIG error instead.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int code = 0;
    std::string message;
    std::string detail;
    try {
        set.SaveToFile(Path("123.map"));
    } catch (const CInOutError& e) {
        code = e.ErrorCode;
        message = e.what();
        detail = e.Detail;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(code, EFBIG);
    EXPECT_EQ(message, "I/O error 27");
    EXPECT_EQ(detail, "cannot write " + Path("123.map") + ": file too large");
    EXPECT_EQ(Read("123.map"), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"123.map"}); // the temporary is gone
}

TEST_F(MapFileTest, WriteProtectedMapIsNotReplaced) {
    const std::vector<uint8_t> old = Encode(kSample);
    Write("123.map", old);
    ASSERT_EQ(::chmod(Path("123.map").c_str(), 0444), 0);
    // The folder is the user's to write in, so only the map's own mode can
    // keep the save from renaming a new map over it.
    const std::string path = Path("123.map");
    const Outcome got = AsUnprivilegedUser(dir_, [&] {
        CLines set;
        AddSegs(set, {{1, 2, 3, 4}});
        try {
            set.SaveToFile(path);
        } catch (const CInOutError& e) {
            return std::string(e.what()) == "File access denied" ? Outcome::AccessDenied
                                                                 : Outcome::OtherError;
        }
        return Outcome::NoError;
    });
    EXPECT_EQ(got, Outcome::AccessDenied);
    EXPECT_EQ(Read("123.map"), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"123.map"}); // no temporary left
}

// A save killed half-way leaves its temporary file; the next save of the
// same map removes those whose writer is gone, and nothing else.
TEST_F(MapFileTest, SaveRemovesTemporariesOfKilledSaves) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
    const std::vector<std::string> stale = {"123.map.tmp-" + gone + "-1",
                                            "123.map.tmp-" + gone + "-27"};
    const std::vector<std::string> kept = {
        "123.map.tmp-" + alive + "-3",  // a save running now in another process
        "other.map.tmp-" + gone + "-1", // another map's
        "123.map.tmp-" + gone + "-x",   // not a name a save gives
        "123.map.tmp-" + gone,
    };
    for (const std::string& name : stale) {
        Write(name, {1, 2});
    }
    for (const std::string& name : kept) {
        Write(name, {3});
    }
    CLines set;
    AddSegs(set, {{1, 2, 3, 4}});
    set.SaveToFile(Path("123.map"));
    std::vector<std::string> expected = kept;
    expected.push_back("123.map");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got = Entries();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// The folder is not the user's to write in, though the map is: the message
// says so, not "access denied" to a file that is writable.
TEST_F(MapFileTest, SaveInAFolderNotWritableSaysSo) {
    fs::create_directory(Path("locked"));
    Write("locked/123.map", Encode(kSample));
    ASSERT_EQ(::chmod(Path("locked/123.map").c_str(), 0666), 0);
    const std::string path = Path("locked/123.map");
    const std::string folder = Path("locked");
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const Outcome got = AsUnprivilegedUser(dir_, [&] {
        CLines set;
        AddSegs(set, {{1, 2, 3, 4}});
        try {
            set.SaveToFile(path);
        } catch (const CInOutError& e) {
            return e.Detail == "cannot write " + path +
                                   ": no permission to create files in the folder " + folder
                       ? Outcome::AccessDenied
                       : Outcome::OtherError;
        }
        return Outcome::NoError;
    });
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(got, Outcome::AccessDenied);
    EXPECT_EQ(Read("locked/123.map"), Encode(kSample));
}

TEST(MapBytesTest, LoadFromBytesMatchesSaveToBytes) {
    std::vector<Record> recs;
    for (int i = 0; i < 50; ++i) {
        recs.push_back({i * 1000003, -i * 7919, INT32_MAX - i, INT32_MIN + i, i, -i, i * i});
    }
    const std::vector<uint8_t> bytes = Encode(recs);
    CLines set;
    set.LoadFromBytes(bytes);
    EXPECT_EQ(set.SaveToBytes(), bytes);
}

// The loader links the lines once they are all in, instead of scanning every earlier
// line for each new one. On random maps crowded onto a few verticals (walls ending at a
// floor's start, above it and below it, before it and after it, walls shadowing walls,
// floors starting on walls, coordinates at the plane's ends), up to and past the record
// limit and with a partial last record, each line's links are those that adding the
// lines one by one with AddLine gives.
TEST(MapBytesTest, LoaderLinksAsAddingTheLinesOneByOneDoes) {
    std::mt19937 random(31);
    const auto between = [&random](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(random);
    };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int count = round % 50 == 0 ? between(1995, 2010) : between(0, 120);
        const int32_t spread = 1 + round % 5; // few values: end points meet often
        const auto coord = [&] {
            const int32_t r = between(0, 40);
            return r == 0 ? INT32_MIN : r == 1 ? INT32_MAX : between(0, spread);
        };
        std::vector<Record> recs;
        for (int i = 0; i < count; ++i) {
            const int32_t x = coord();
            const int32_t y = coord();
            if (between(0, 2) == 0) {
                recs.push_back({x, y, x, coord(), 0, 0, 0}); // a wall, or a point
            } else {
                recs.push_back({x, y, coord(), coord(), 0, 0, 0});
            }
        }
        std::vector<uint8_t> bytes = Encode(recs);
        if (!bytes.empty() && between(0, 4) == 0) {
            bytes.resize(bytes.size() - static_cast<std::size_t>(between(1, 27)));
        }

        CLines loaded;
        bool tooMany = false;
        try {
            loaded.LoadFromBytes(bytes);
        } catch (const CRangeError&) {
            tooMany = true;
        }
        const std::vector<MapRecord> read = DecodeMapRecords(bytes);
        EXPECT_EQ(tooMany, read.size() > 2001);
        CLines added;
        for (const MapRecord& r : read) {
            if (!added.AddLine({r.X1, r.Y1}, {r.X2, r.Y2})) {
                break;
            }
        }
        ASSERT_EQ(loaded.LineCount, added.LineCount);
        for (int32_t i = 0; i < loaded.LineCount; ++i) {
            const CLine& a = *loaded.GetLine(i);
            const CLine& b = *added.GetLine(i);
            ASSERT_EQ(a.IsWall, b.IsWall) << "line " << i;
            ASSERT_EQ(a.LeftJoinWall, b.LeftJoinWall) << "line " << i;
            ASSERT_EQ(a.LeftPassWall, b.LeftPassWall) << "line " << i;
            ASSERT_EQ(a.RightJoinWall, -1);
            ASSERT_EQ(a.RightPassWall, -1);
        }
    }
}

// The layout itself, byte by byte: every other test writes its maps with the
// same encoder, so this is the one place that pins it.
TEST(MapBytesTest, RecordsAreSevenLittleEndianInt32s) {
    const MapRecord r{-2, 0x01020304, 0, INT32_MIN, INT32_MAX, 1, 0x7F000123};
    const std::vector<uint8_t> bytes = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F,
                                        0x01, 0x00, 0x00, 0x00, 0x23, 0x01, 0x00, 0x7F};
    EXPECT_EQ(Encode({r, r}), Concat(bytes, bytes));
    EXPECT_EQ(DecodeMapRecords(Concat(bytes, bytes)), (std::vector<MapRecord>{r, r}));
    // A partial last record is still one, its missing bytes zero, as the loader reads it.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 6);
    EXPECT_EQ(DecodeMapRecords(cut), (std::vector<MapRecord>{{-2, 0x0304, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(DecodeMapRecords({}).empty());
}
