// SPDX-License-Identifier: GPL-3.0-or-later
#include "journey_progress.h"

#include "bounded_file.h"
#include "user_folders.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace journey {

namespace fs = std::filesystem;

// Keeps the player's records as one text line per level and applies the rules that depend on them:
// which level is open, what a finish improves, and what survives a change to a level. Records are
// found by Id, and Identity tells whether a record's bests belong to the level as it is now.
// LoadProgress does not throw away a file it cannot parse but tries to move it aside and explains
// in a note. MatchLevels and RecordFinish reset the bests of a changed level while keeping that it
// was finished.
const LevelRecord* Progress::Find(const std::string& Id) const {
    for (const LevelRecord& r : Levels) {
        if (r.Id == Id) {
            return &r;
        }
    }
    return nullptr;
}

// Adds a record when the Id is new, so the list may grow. That can move the records in memory, so
// pointers from Find and earlier references must not be used after such a call.
LevelRecord& Progress::Get(const std::string& Id) {
    for (LevelRecord& r : Levels) {
        if (r.Id == Id) {
            return r;
        }
    }
    Levels.push_back(LevelRecord{Id});
    return Levels.back();
}

// An empty path means no user folder was found; LoadProgress takes it as a journey not begun.
fs::path ProgressPath() {
    const fs::path folder = pellory::UserFolder(pellory::UserFiles::Data, "pellory");
    return folder.empty() ? folder : folder / "progress.txt";
}

// Each record becomes twelve words, and ParseProgress checks them by position, so the two must
// change together. The identity is padded to 16 hex digits: 11 is written as 000000000000000b.
std::string WriteProgress(const Progress& P) {
    std::string s = std::string(ProgressTag) + " " + std::to_string(ProgressVersion) + "\n";
    for (const LevelRecord& r : P.Levels) {
        char id[24];
        std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(r.Identity));
        s += "level " + r.Id + " identity " + id + " finished " + (r.Finished ? "yes" : "no") +
             " best-frames " + std::to_string(r.BestFrames) + " most-fruit " +
             std::to_string(r.MostFruit) + " fewest-falls " + std::to_string(r.FewestFalls) + "\n";
    }
    return s;
}

namespace {

// All of s must be used up, so "9x" and an empty word give nothing. In base 16 a "0x" prefix is
// refused too, since reading stops at the x.
template <class T> std::optional<T> Whole(std::string_view s, int Base = 10) {
    T v{};
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, Base);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

// An Id must be one word of 1 to 100 printable ASCII characters, because the format separates its
// words by spaces.
bool GoodId(std::string_view Id) {
    if (Id.empty() || Id.size() > 100) {
        return false;
    }
    for (const char c : Id) {
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) > 0x7e) {
            return false;
        }
    }
    return true;
}

} // namespace

// Any fault throws and drops what was read so far, so the caller gets the whole file's records or
// none.
Progress ParseProgress(std::string_view Text) {
    Progress p;
    int lineNo = 0;
    bool tag = false;
    std::size_t pos = 0;
    while (pos < Text.size()) {
        std::size_t eol = Text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = Text.size();
        }
        const std::string_view line = Text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        const auto fail = [&](const std::string& Why) {
            throw std::runtime_error("line " + std::to_string(lineNo) + ": " + Why);
        };
        std::vector<std::string_view> w;
        for (std::size_t i = 0; i < line.size();) {
            const std::size_t j = line.find(' ', i);
            const std::size_t end = j == std::string_view::npos ? line.size() : j;
            // Repeated spaces give empty pieces, which are skipped, so spacing does not shift a
            // word's position.
            if (end > i) {
                w.push_back(line.substr(i, end - i));
            }
            i = end + 1;
        }
        if (w.empty()) {
            continue;
        }
        if (!tag) {
            if (w.size() != 2 || w[0] != ProgressTag || Whole<int>(w[1]) != ProgressVersion) {
                fail("not a progress file of this game");
            }
            tag = true;
            continue;
        }
        // The labels sit at even positions and the values between them. Checking the count first
        // keeps the lookups up to w[11] within the list.
        if (w.size() != 12 || w[0] != "level" || !GoodId(w[1]) || w[2] != "identity" ||
            w[4] != "finished" || w[6] != "best-frames" || w[8] != "most-fruit" ||
            w[10] != "fewest-falls") {
            fail("not understood");
        }
        LevelRecord r;
        r.Id = std::string(w[1]);
        const auto identity = Whole<std::uint64_t>(w[3], 16);
        const auto best = Whole<std::int64_t>(w[7]);
        const auto fruit = Whole<std::int32_t>(w[9]);
        const auto falls = Whole<std::int32_t>(w[11]);
        // -1 is the lowest value accepted; a negative best or falls count means none is recorded
        // yet.
        if (!identity || (w[5] != "yes" && w[5] != "no") || !best || *best < -1 || !fruit ||
            *fruit < -1 || !falls || *falls < -1) {
            fail("a value is not understood");
        }
        r.Identity = *identity;
        r.Finished = w[5] == "yes";
        r.BestFrames = *best;
        r.MostFruit = *fruit;
        r.FewestFalls = *falls;
        // Find and Get stop at the first match, so a second record with the same Id could not be
        // reached.
        if (p.Find(r.Id) != nullptr) {
            fail("level " + r.Id + " twice");
        }
        p.Levels.push_back(std::move(r));
    }
    if (!tag) {
        throw std::runtime_error("empty");
    }
    return p;
}

LoadedProgress LoadProgress(const fs::path& Path) {
    LoadedProgress out;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone counts as present
    // and goes on to the read.
    if (Path.empty() || fs::symlink_status(Path, ec).type() == fs::file_type::not_found) {
        return out; // none yet: a journey not begun
    }
    const BoundedRead file = ReadBoundedFile(Path, MaxProgressBytes);
    std::string why = file.Error;
    if (why.empty()) {
        try {
            out.Records = ParseProgress(std::string_view(
                reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()));
            return out;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    // Kept aside, never lost: the first free "<name>.broken-N".
    out.Records = {};
    // One rename is tried, at the first free number. If it fails, or all 999 names are taken,
    // MovedTo stays empty and the note says the file was left in place.
    for (int n = 1; n < 1000; ++n) {
        const fs::path aside = Path.string() + ".broken-" + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside, ec))) {
            continue;
        }
        fs::rename(Path, aside, ec);
        if (!ec) {
            out.MovedTo = aside;
        }
        break;
    }
    out.Note = "the journey's progress file " + Path.string() + " cannot be used (" + why + "); " +
               (out.MovedTo.empty() ? std::string("it is left as it is")
                                    : "it is kept as " + out.MovedTo.string()) +
               " and the journey starts afresh";
    return out;
}

void SaveProgress(const fs::path& Path, const Progress& P) {
    std::error_code ec;
    fs::create_directories(Path.parent_path(), ec);
    if (ec) {
        throw std::runtime_error(Path.parent_path().string() + ": " + ec.message());
    }
    const std::string text = WriteProgress(P);
    WriteFileAtomically(Path,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void MatchLevels(Progress& P, const std::vector<JourneyEntry>& Levels) {
    for (const JourneyEntry& e : Levels) {
        // An entry that failed to load has no identity to compare, so its record is left alone
        // until the level can be read again.
        if (!e.Level) {
            continue;
        }
        for (LevelRecord& r : P.Levels) {
            if (r.Id == e.Id && r.Identity != e.Identity) {
                // Bests from another form of the level cannot be compared, so they go back to
                // their defaults. Finished is carried over so that the next level stays open.
                r = LevelRecord{r.Id, e.Identity, r.Finished};
            }
        }
    }
}

bool IsOpen(const Progress& P, const std::vector<JourneyEntry>& Levels, std::size_t Index) {
    if (Index == 0) {
        return true;
    }
    // Index may equal the number of levels, which asks whether the last one is finished. Beyond
    // that, Levels[Index - 1] would read outside the list.
    if (Index > Levels.size()) {
        return false;
    }
    const LevelRecord* before = P.Find(Levels[Index - 1].Id);
    return before != nullptr && before->Finished;
}

FinishOutcome RecordFinish(Progress& P, const JourneyEntry& Level, std::int64_t Frames,
                           std::int32_t Fruit, std::int32_t Falls) {
    LevelRecord& r = P.Get(Level.Id);
    // Covers a new record as well as a changed level: both take on the current identity before
    // anything is compared.
    if (r.Identity != Level.Identity) {
        r = LevelRecord{Level.Id, Level.Identity, r.Finished};
    }
    FinishOutcome o{false, r};
    r.Finished = true;
    // The first recorded time counts as a new best, while equalling the old one does not.
    if (r.BestFrames < 0 || Frames < r.BestFrames) {
        r.BestFrames = Frames;
        o.NewBestTime = true;
    }
    r.MostFruit = std::max(r.MostFruit, Fruit);
    // A plain minimum would keep the negative "none yet" for good, so the first count is taken as
    // it is.
    r.FewestFalls = r.FewestFalls < 0 ? Falls : std::min(r.FewestFalls, Falls);
    return o;
}

std::string FramesAsTime(std::int64_t Frames) {
    if (Frames < 0) {
        return "--:--.--";
    }
    // Counts 60 frames to the second and rounds down: 4530 frames are 7550 hundredths, shown as
    // 1:15.50. Minutes are not carried into hours.
    const std::int64_t centi = Frames * 100 / 60;
    char s[32];
    std::snprintf(s, sizeof s, "%lld:%02lld.%02lld", static_cast<long long>(centi / 6000),
                  static_cast<long long>(centi / 100 % 60), static_cast<long long>(centi % 100));
    return s;
}

} // namespace journey
