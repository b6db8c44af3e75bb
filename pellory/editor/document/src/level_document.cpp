// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_document.h"

#include "bounded_file.h"
#include "pellory_art.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <utility>

namespace leveldoc {

void RequireRegularFile(const std::string& Path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(Path, ec);
    if (ec || !fs::exists(st) || fs::is_regular_file(st) || fs::is_directory(st)) {
        return; // the engine's own error says what is wrong, if anything
    }
    const char* what = fs::is_fifo(st)             ? "a named pipe"
                       : fs::is_character_file(st) ? "a character device"
                       : fs::is_block_file(st)     ? "a block device"
                       : fs::is_socket(st)         ? "a socket"
                                                   : "not a regular file";
    throw FileError(Path + " is " + what +
                    ", not a map file: the editor opens and saves regular files only.");
}

namespace {
// Past this a coordinate is beyond any level a maker draws (the plane's
// ends are legal, but a level of them is a file of something else).
constexpr int32_t FarCoordinate = 1 << 24;
} // namespace

std::string NotALevel(const std::string& Path) {
    RequireRegularFile(Path);
    std::ifstream in(Path, std::ios::binary);
    // One record more than a map holds is enough to judge; more is not read.
    const std::size_t most =
        (static_cast<std::size_t>(CLines::LineCapacity) + 1) * CLines::RecordSize;
    std::vector<std::uint8_t> bytes(most);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(Path, ec);
    if (!ec && size % CLines::RecordSize != 0) {
        return "its size, " + std::to_string(size) + " bytes, is not a whole number of " +
               std::to_string(CLines::RecordSize) + "-byte records";
    }
    bytes.resize(bytes.size() / CLines::RecordSize * CLines::RecordSize);
    const std::vector<Record> records = DecodeMapRecords(bytes);
    if (records.empty()) {
        return "";
    }
    std::size_t badTiles = 0;
    std::size_t farOut = 0;
    for (const Record& r : records) {
        badTiles += r.TileIndex < 0 || r.TileIndex >= pmap::TileCount;
        for (const int32_t v : {r.X1, r.Y1, r.X2, r.Y2, r.TileX, r.TileY}) {
            if (v < -FarCoordinate || v > FarCoordinate) {
                ++farOut;
                break;
            }
        }
    }
    const auto most_of = [&records](std::size_t N) { return 2 * N > records.size(); };
    if (most_of(badTiles)) {
        return "tile numbers out of range (not 0 to " + std::to_string(pmap::TileCount - 1) +
               ") in " + std::to_string(badTiles) + " of its " + std::to_string(records.size()) +
               " records";
    }
    if (most_of(farOut)) {
        return "coordinates beyond " + std::to_string(FarCoordinate) +
               " pixels, far outside any level, in " + std::to_string(farOut) + " of its " +
               std::to_string(records.size()) + " records";
    }
    return "";
}

Record Shifted(Record R, int64_t Dx, int64_t Dy) {
    const auto shift = [](int32_t& V, int64_t Delta) {
        V = static_cast<int32_t>(std::clamp<int64_t>(int64_t{V} + Delta, INT32_MIN, INT32_MAX));
    };
    for (int32_t* x : {&R.X1, &R.X2, &R.TileX}) {
        shift(*x, Dx);
    }
    for (int32_t* y : {&R.Y1, &R.Y2, &R.TileY}) {
        shift(*y, Dy);
    }
    return R;
}

namespace {

using namespace pmap::tile;
constexpr int32_t BlockWidth = 32;
// A note lists this many lines at most, then how many more.
constexpr std::size_t ListedLines = 6;

std::string LineList(const std::vector<int32_t>& Positions) {
    std::string out;
    if (Positions.size() > ListedLines) {
        for (std::size_t i = 0; i < ListedLines; ++i) {
            out += std::to_string(Positions[i]) + ", ";
        }
        return out + "and " + std::to_string(Positions.size() - ListedLines) + " more";
    }
    for (std::size_t i = 0; i < Positions.size(); ++i) {
        out += (i == 0                      ? ""
                : i + 1 == Positions.size() ? " and "
                                            : ", ") +
               std::to_string(Positions[i]);
    }
    return out;
}

} // namespace

int32_t PlatformLine(Platform P) {
    return PlatformSetting(P).LineIndex;
}

const pellory::MoverSetting& PlatformSetting(Platform P) {
    return P == Platform::Lift ? pellory::Lift : pellory::Elevator;
}

const char* PlatformName(Platform P) {
    return P == Platform::Lift ? "lift" : "elevator";
}

SweepBox PlatformSweep(Platform P, const Record& R) {
    // The map check's reach of each platform, so both tell the same story.
    const pmap::Sweep s = pmap::PlatformReach(PlatformLine(P));
    return {std::min<int64_t>(R.X1, R.X2) - s.Left, std::min<int64_t>(R.Y1, R.Y2) - s.Up,
            std::max<int64_t>(R.X1, R.X2) + s.Right, std::max<int64_t>(R.Y1, R.Y2) + s.Down};
}

Record DefaultTileFor(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    Record r{X1, Y1, X2, Y2, std::min(X1, X2), std::min(Y1, Y2), FlatGrass};
    if (IsWallShape(X1, Y1, X2, Y2)) {
        // A wall: a block on its left, so a walker coming from the left meets it.
        r.TileX = static_cast<int32_t>(std::max<int64_t>(int64_t{X1} - BlockWidth, INT32_MIN));
        r.TileIndex = WoodenBlock;
        return r;
    }
    // Slope of the surface from its left end to its right end, in rows per
    // 32 columns (the ground tiles' width); up is negative.
    const bool leftFirst = X1 <= X2;
    const int64_t yl = leftFirst ? Y1 : Y2;
    const int64_t yr = leftFirst ? Y2 : Y1;
    const int64_t width = std::llabs(int64_t{X2} - X1);
    if (width == 0) {
        return r;
    }
    const long double rows = static_cast<long double>(yr - yl) * 32 / width;
    if (rows <= -24) {
        r.TileIndex = SteepRise;
    } else if (rows <= -8) {
        r.TileIndex = GentleRise;
    } else if (rows >= 24) {
        r.TileIndex = SteepFall;
    } else if (rows >= 8) {
        r.TileIndex = GentleFall;
    }
    return r;
}

namespace {
// pmap::StarterLevel's ground, and a spot on it short of the lift.
constexpr int32_t StarterGround = 1280;
constexpr int32_t StarterExitX = 1600;
} // namespace

std::string DescribeDrawnLine(const Record& R) {
    const bool known = R.TileIndex >= 0 && R.TileIndex < pmap::TileCount;
    const std::string tile =
        known ? pellory::art::TileTable[static_cast<std::size_t>(R.TileIndex)].Name
              : "tile " + std::to_string(R.TileIndex);
    if (IsPoint(R)) {
        return "A point: it carries its tile " + tile + " and stops nothing.";
    }
    if (IsWallShape(R.X1, R.Y1, R.X2, R.Y2)) {
        const int64_t length = std::llabs(int64_t{R.Y2} - R.Y1);
        const int64_t block =
            known ? pellory::art::TileTable[static_cast<std::size_t>(R.TileIndex)].Height : 32;
        std::string out = "A wall " + std::to_string(length) + " px high, with one " + tile +
                          " block (" + std::to_string(block) + " px) at its top";
        if (length > block) {
            out += ": the rest of it shows nothing. The Wall tool (W) lays a wall with a block "
                   "every " +
                   std::to_string(block) + " px.";
        } else {
            out += ".";
        }
        return out;
    }
    const int64_t width = std::llabs(int64_t{R.X2} - R.X1);
    const int64_t tileWidth =
        known ? pellory::art::TileTable[static_cast<std::size_t>(R.TileIndex)].Width : 32;
    std::string out = "A floor " + std::to_string(width) + " px wide, with the tile " + tile +
                      " (" + std::to_string(tileWidth) + " px wide) at its left";
    if (width > tileWidth) {
        out += ": the rest of it shows no ground. The Ground tool (G) lays tile-wide floors, each "
               "with its tile.";
    } else {
        out += ".";
    }
    return out;
}

LevelDocument::LevelDocument() = default;

void LevelDocument::Reset(std::vector<Record> Records, std::string Path) {
    Records_ = std::move(Records);
    Spots_.reset();
    DescriptionProblem_.clear();
    UnreadDescription_.clear();
    History_.clear();
    Done_ = 0;
    Clean_ = 0;
    Path_ = std::move(Path);
    Install({});
}

void LevelDocument::New() {
    Reset(pmap::StarterLevel(), "");
    // The walker drops from the game's start onto the ground; the flag
    // stands on the ground before the lift, a short walk to the right.
    LevelSpots spots;
    spots.Name = DefaultLevelName("");
    spots.Start = journey::Spot{pellory::StartX, pellory::StartY};
    spots.Exit = journey::Spot{StarterExitX, StarterGround};
    Spots_ = std::move(spots);
    Notify();
}

void LevelDocument::NewEmpty() {
    Reset({}, "");
}

void LevelDocument::Open(const std::string& Path) {
    RequireRegularFile(Path);
    // Into a set of its own first, so a map that fails leaves this one alone.
    CLines loaded;
    loaded.LoadFromFile(Path);
    std::vector<Record> records;
    records.reserve(static_cast<std::size_t>(loaded.LineCount));
    for (int32_t i = 0; i < loaded.LineCount; ++i) {
        records.push_back(RecordOf(*loaded.GetLine(i)));
    }
    // The description beside it: read whole, or not at all.
    std::optional<LevelSpots> spots;
    std::string problem;
    const std::filesystem::path description = journey::DescriptionPathFor(Path);
    std::error_code ec;
    if (std::filesystem::symlink_status(description, ec).type() !=
        std::filesystem::file_type::not_found) {
        try {
            const journey::LevelDescription d = journey::ReadDescriptionFile(description);
            spots = LevelSpots{d.Name, d.Start, d.Exit, d.Fruit, d.Checkpoints};
        } catch (const std::exception& e) {
            problem = e.what();
        }
    }
    Reset(std::move(records), Path);
    Spots_ = std::move(spots);
    DescriptionProblem_ = problem;
    if (!problem.empty()) {
        UnreadDescription_ = description.string();
    }
    Notify();
}

void LevelDocument::Restore(const std::string& CopyPath, const std::string& FilePath) {
    Open(CopyPath);
    Path_ = FilePath;
    Clean_ = SIZE_MAX; // no state of the history is the file's
    Notify();
}

void LevelDocument::SaveCopy(const std::string& Path, std::optional<journey::Spot> Start) const {
    RequireRegularFile(Path);
    CLines copy;
    copy.LoadFromBytes(EncodeMapRecords(Records_));
    copy.SaveToFile(Path);
    if (Spots_) {
        if (std::optional<journey::LevelDescription> d = Spots_->Description()) {
            if (Start) {
                d->Start = *Start;
            }
            journey::SaveDescriptionFile(journey::DescriptionPathFor(Path), *d);
        }
    }
}

bool LevelDocument::SetSelection(std::set<int32_t> Lines) {
    std::erase_if(Lines, [this](int32_t p) { return p < 0 || p >= Count(); });
    if (Lines == Selection_) {
        return false;
    }
    Selection_ = std::move(Lines);
    if (SelectionChanged) {
        SelectionChanged();
    }
    return true;
}

namespace {

// Whether the description file at Path reads as one (a missing file does not).
bool ReadsAsDescription(const std::filesystem::path& Path) {
    try {
        journey::ReadDescriptionFile(Path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool Exists(const std::filesystem::path& Path) {
    std::error_code ec;
    return std::filesystem::symlink_status(Path, ec).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace

void LevelDocument::Save(const std::string& Path, bool ReplaceUnreadDescription) {
    namespace fs = std::filesystem;
    RequireRegularFile(Path);
    const fs::path descPath = journey::DescriptionPathFor(Path);
    RequireRegularFile(descPath.string());
    std::optional<journey::LevelDescription> description;
    if (Spots_) {
        description = Spots_->Description();
        if (!description) {
            throw FileError(std::string("The level has ") +
                            (Spots_->Start  ? "a start but no exit"
                             : Spots_->Exit ? "an exit but no start"
                                            : "neither a start nor an exit") +
                            ": the game reads a level's description only with both. Place " +
                            (Spots_->Start ? "the exit" : "the start") +
                            ", or delete the description's spots, before saving.");
        }
        const bool unread =
            (Exists(descPath) && !ReadsAsDescription(descPath)) ||
            (!UnreadDescription_.empty() &&
             fs::weakly_canonical(UnreadDescription_) == fs::weakly_canonical(descPath) &&
             Exists(descPath));
        if (unread && !ReplaceUnreadDescription) {
            throw UnreadDescriptionError(
                descPath.string() +
                " is not a description this editor could read, and saving would replace it "
                "with the level's own. It is left as it is; save again and choose to replace "
                "it, or save the level under another name.");
        }
    }
    const bool staleDescription = !description && Exists(descPath) && ReadsAsDescription(descPath);

    // What to put back when the second file cannot be written.
    const bool hadMap = Exists(Path);
    journey::BoundedRead oldMap;
    if (hadMap && (description || staleDescription)) {
        oldMap = journey::ReadBoundedFile(Path, 64u << 20);
        if (!oldMap.Error.empty()) {
            throw FileError(Path +
                            ": the old map cannot be kept to put back should the "
                            "description fail (" +
                            oldMap.Error + "); nothing was written.");
        }
    }
    Lines_.SaveToFile(Path);
    if (description || staleDescription) {
        try {
            if (description) {
                journey::SaveDescriptionFile(descPath, *description);
            } else if (::unlink(descPath.c_str()) != 0) {
                throw std::runtime_error(descPath.string() +
                                         ": cannot remove the description "
                                         "of the level saved there before: " +
                                         std::strerror(errno));
            }
        } catch (const std::exception& e) {
            std::string back = "the map was left as it was";
            try {
                if (hadMap) {
                    journey::WriteFileAtomically(Path, oldMap.Bytes);
                } else if (::unlink(Path.c_str()) != 0) {
                    throw std::runtime_error(std::strerror(errno));
                }
            } catch (const std::exception& again) {
                back = "and the map, already written, could not be put back: " +
                       std::string(again.what());
            }
            throw std::runtime_error(std::string(e.what()) + "; " + back + ".");
        }
    }
    Path_ = Path;
    Clean_ = Done_;
    if (descPath.string() == UnreadDescription_ && description) {
        UnreadDescription_.clear();
        DescriptionProblem_.clear();
    }
    Notify();
}

bool IsFiller(const Record& R) {
    return R == pmap::Filler();
}

int32_t LevelDocument::FillerCount() const {
    return static_cast<int32_t>(std::count_if(Records_.begin(), Records_.end(), IsFiller));
}

int32_t LevelDocument::Pick(const CRect& R) {
    // Filler is passed over: the lines from it up are hidden from the
    // engine's search, which then finds the next one down.
    const int32_t count = Lines_.LineCount;
    int32_t hit = -1;
    for (;;) {
        Lines_.SetHitRect(R);
        hit = Lines_.HitIndex;
        if (hit < 0 || !IsFiller(Records_[static_cast<std::size_t>(hit)])) {
            break;
        }
        Lines_.LineCount = hit;
    }
    Lines_.LineCount = count;
    return hit;
}

std::vector<int32_t> LevelDocument::PickAll(const CRect& R) {
    // The engine's search gives the highest match; hiding the lines from it
    // upwards finds the next one down, so every match follows its rule.
    std::vector<int32_t> found;
    const int32_t count = Lines_.LineCount;
    for (int32_t hit = Pick(R); hit >= 0; hit = Pick(R)) {
        found.push_back(hit);
        Lines_.LineCount = hit;
    }
    Lines_.LineCount = count;
    std::reverse(found.begin(), found.end());
    return found;
}

pmap::CheckReport LevelDocument::Check() {
    return pmap::CheckLevel(Lines_);
}

std::optional<Platform> LevelDocument::PlatformAt(int32_t Position) const {
    for (const Platform p : {Platform::Lift, Platform::Elevator}) {
        if (Position == PlatformLine(p) && Position < Count()) {
            return p;
        }
    }
    return std::nullopt;
}

EditResult LevelDocument::AddLine(const Record& R) {
    if (Count() >= CLines::LineCapacity) {
        return {false, "The level is full: a map holds at most " +
                           std::to_string(CLines::LineCapacity) + " lines."};
    }
    std::vector<Record> next = Records_;
    next.push_back(R);
    Origins origin = Unmoved();
    origin.push_back(-1);
    return Commit("Add line " + std::to_string(Count()), std::move(next), std::move(origin), "",
                  false, true);
}

EditResult LevelDocument::AddLines(const std::vector<Record>& Records, const std::string& Label) {
    if (Records.empty()) {
        return {false, ""};
    }
    if (Records_.size() + Records.size() > static_cast<std::size_t>(CLines::LineCapacity)) {
        return {false, "The level is full: " + std::to_string(Records.size()) +
                           " more lines do not fit in the " + std::to_string(CLines::LineCapacity) +
                           " a map holds."};
    }
    std::vector<Record> next = Records_;
    next.insert(next.end(), Records.begin(), Records.end());
    Origins origin = Unmoved();
    origin.resize(next.size(), -1);
    const auto moved = pmap::OrderWallsBeforeFloors(next, Count());
    // The same exchanges on the origins: the selection goes where the lines went.
    for (const auto& [wall, floor] : moved) {
        std::swap(origin[static_cast<std::size_t>(wall)], origin[static_cast<std::size_t>(floor)]);
    }
    std::string note;
    if (moved.size() == 1) {
        note = "The wall went to line " + std::to_string(moved[0].second) +
               ", before the floor it touches, so the game links them.";
    } else if (moved.size() > 1) {
        note = std::to_string(moved.size()) +
               " walls went before the floors they touch, so the game links them.";
    }
    return Commit(Label, std::move(next), std::move(origin), note, false, true);
}

EditResult LevelDocument::MoveLines(const std::set<int32_t>& Positions, int32_t Dx, int32_t Dy) {
    std::vector<std::pair<int32_t, Record>> changes;
    for (const int32_t p : Positions) {
        if (p < 0 || p >= Count()) {
            return {false, "There is no line " + std::to_string(p) + "."};
        }
        changes.emplace_back(p, Shifted(Records_[static_cast<std::size_t>(p)], Dx, Dy));
    }
    if (changes.empty() || (Dx == 0 && Dy == 0)) {
        return {false, ""};
    }
    return SetRecords(changes, changes.size() == 1
                                   ? "Move line " + std::to_string(changes[0].first)
                                   : "Move " + std::to_string(changes.size()) + " lines");
}

EditResult LevelDocument::MoveEndPoint(int32_t Position, int End, CPoint To) {
    if (Position < 0 || Position >= Count() || (End != 1 && End != 2)) {
        return {false, "There is no line " + std::to_string(Position) + "."};
    }
    const Record& line = Records_[static_cast<std::size_t>(Position)];
    const CPoint from = End == 1 ? CPoint{line.X1, line.Y1} : CPoint{line.X2, line.Y2};
    if (from.X == To.X && from.Y == To.Y) {
        return {false, ""};
    }
    std::vector<std::pair<int32_t, Record>> changes;
    for (int32_t i = 0; i < Count(); ++i) {
        Record r = Records_[static_cast<std::size_t>(i)];
        // Points carry tiles and meet nothing; the dragged line moves its own
        // end only, even where its other end lies on the same spot.
        if (i != Position && IsPoint(r)) {
            continue;
        }
        bool moved = false;
        if ((i == Position ? End == 1 : r.X1 == from.X && r.Y1 == from.Y)) {
            r.X1 = To.X;
            r.Y1 = To.Y;
            moved = true;
        }
        if ((i == Position ? End == 2 : r.X2 == from.X && r.Y2 == from.Y)) {
            r.X2 = To.X;
            r.Y2 = To.Y;
            moved = true;
        }
        if (moved) {
            changes.emplace_back(i, r);
        }
    }
    return SetRecords(changes, "Move end of line " + std::to_string(Position));
}

EditResult LevelDocument::ExchangeLines(int32_t A, int32_t B) {
    if (A < 0 || A >= Count() || B < 0 || B >= Count() || A == B) {
        return {false, "There are no such lines to exchange."};
    }
    for (const int32_t p : {A, B}) {
        if (const auto platform = PlatformAt(p)) {
            return {false, "Line " + std::to_string(p) + " is the " + PlatformName(*platform) +
                               ", which the game finds by its position."};
        }
    }
    std::vector<Record> next = Records_;
    std::swap(next[static_cast<std::size_t>(A)], next[static_cast<std::size_t>(B)]);
    Origins origin = Unmoved();
    std::swap(origin[static_cast<std::size_t>(A)], origin[static_cast<std::size_t>(B)]);
    return Commit("Exchange lines " + std::to_string(std::min(A, B)) + " and " +
                      std::to_string(std::max(A, B)),
                  std::move(next), std::move(origin));
}

EditResult LevelDocument::SetRecord(int32_t Position, const Record& R, const std::string& Label,
                                    bool Merge) {
    if (Position < 0 || Position >= Count()) {
        return {false, "There is no line " + std::to_string(Position) + "."};
    }
    if (Records_[static_cast<std::size_t>(Position)] == R) {
        return {false, ""};
    }
    std::vector<Record> next = Records_;
    next[static_cast<std::size_t>(Position)] = R;
    return Commit(Label.empty() ? "Change line " + std::to_string(Position) : Label,
                  std::move(next), Unmoved(), "", Merge);
}

EditResult LevelDocument::SetRecords(const std::vector<std::pair<int32_t, Record>>& Changes,
                                     const std::string& Label) {
    std::vector<Record> next = Records_;
    for (const auto& [position, record] : Changes) {
        if (position < 0 || position >= Count()) {
            return {false, "There is no line " + std::to_string(position) + "."};
        }
        next[static_cast<std::size_t>(position)] = record;
    }
    return Commit(Label, std::move(next), Unmoved());
}

EditResult LevelDocument::DeleteLines(const std::set<int32_t>& Positions) {
    std::vector<int32_t> doomed;
    for (const int32_t p : Positions) {
        if (p >= 0 && p < Count()) {
            doomed.push_back(p);
        }
    }
    if (doomed.empty()) {
        return {false, "No line to delete."};
    }
    for (const int32_t p : doomed) {
        if (const auto platform = PlatformAt(p)) {
            return {false, "Line " + std::to_string(p) + " is the " + PlatformName(*platform) +
                               ": make another line the " + PlatformName(*platform) +
                               " before deleting it."};
        }
    }
    std::vector<Record> next;
    std::vector<int32_t> origin; // where each kept line stood
    next.reserve(Records_.size());
    for (int32_t i = 0; i < Count(); ++i) {
        if (!std::binary_search(doomed.begin(), doomed.end(), i)) {
            next.push_back(Records_[static_cast<std::size_t>(i)]);
            origin.push_back(i);
        }
    }
    const std::string label = doomed.size() == 1
                                  ? "Delete line " + std::to_string(doomed[0])
                                  : "Delete " + std::to_string(doomed.size()) + " lines";
    const int32_t lift = PlatformLine(Platform::Lift);
    const int32_t before =
        static_cast<int32_t>(std::lower_bound(doomed.begin(), doomed.end(), lift) - doomed.begin());
    if (!PlatformAt(lift) || before == 0) {
        return Commit(label, std::move(next), std::move(origin));
    }
    // The platforms now stand `before` places early: the first lines after
    // them move in front of them, which puts them back at 179 and 180.
    const int32_t platforms = Count() > PlatformLine(Platform::Elevator) ? 2 : 1;
    const int32_t firstAfter = lift - before + platforms;
    const int32_t after = static_cast<int32_t>(next.size()) - firstAfter;
    const int32_t taken = std::min(after, before);
    const std::vector<int32_t> moved(origin.begin() + firstAfter,
                                     origin.begin() + firstAfter + taken);
    std::rotate(next.begin() + (lift - before), next.begin() + firstAfter,
                next.begin() + firstAfter + taken);
    std::rotate(origin.begin() + (lift - before), origin.begin() + firstAfter,
                origin.begin() + firstAfter + taken);
    // No line left after the platforms: filler keeps them where the game
    // looks for them.
    const int32_t filler = before - taken;
    next.insert(next.begin() + (lift - before + taken), static_cast<std::size_t>(filler),
                pmap::Filler());
    origin.insert(origin.begin() + (lift - before + taken), static_cast<std::size_t>(filler), -1);
    std::string note;
    if (!moved.empty()) {
        note = "Line";
        note += moved.size() == 1 ? " " : "s ";
        note +=
            LineList(moved) + " moved in front of the platforms to keep them at lines 179 and 180.";
    }
    if (filler > 0) {
        note += (note.empty() ? "" : " ") + std::to_string(filler) +
                (filler == 1 ? " filler line" : " filler lines") +
                " (a point and its tile out of the game's view) went in front of the platforms to "
                "keep the level at the game's minimum of " +
                std::to_string(pellory::GameMinimumLines) + " lines.";
    }
    return Commit(label, std::move(next), std::move(origin), note);
}

EditResult LevelDocument::MoveLine(int32_t Position, int32_t Delta) {
    const int32_t target = Position + Delta;
    if (Position < 0 || Position >= Count() || (Delta != -1 && Delta != 1) || target < 0 ||
        target >= Count()) {
        return {false, "The line cannot move further."};
    }
    for (const int32_t p : {Position, target}) {
        if (const auto platform = PlatformAt(p)) {
            return {false, std::string("Line ") + std::to_string(p) + " is the " +
                               PlatformName(*platform) +
                               ", which the game finds by its position: use Make " +
                               PlatformName(*platform) + " to choose another line."};
        }
    }
    std::vector<Record> next = Records_;
    std::swap(next[static_cast<std::size_t>(Position)], next[static_cast<std::size_t>(target)]);
    Origins origin = Unmoved();
    std::swap(origin[static_cast<std::size_t>(Position)], origin[static_cast<std::size_t>(target)]);
    return Commit((Delta < 0 ? "Raise line " : "Lower line ") + std::to_string(Position),
                  std::move(next), std::move(origin));
}

EditResult LevelDocument::MakePlatform(Platform P, int32_t Position) {
    const int32_t target = PlatformLine(P);
    if (target >= Count()) {
        return {false, std::string("The ") + PlatformName(P) + " is line " +
                           std::to_string(target) + ", and the level has only " +
                           std::to_string(Count()) + " lines."};
    }
    if (Position < 0 || Position >= Count()) {
        return {false, "There is no line " + std::to_string(Position) + "."};
    }
    if (Position == target) {
        return {false,
                "Line " + std::to_string(Position) + " is already the " + PlatformName(P) + "."};
    }
    std::vector<Record> next = Records_;
    std::swap(next[static_cast<std::size_t>(Position)], next[static_cast<std::size_t>(target)]);
    Origins origin = Unmoved();
    std::swap(origin[static_cast<std::size_t>(Position)], origin[static_cast<std::size_t>(target)]);
    return Commit(std::string("Make line ") + std::to_string(Position) + " the " + PlatformName(P),
                  std::move(next), std::move(origin),
                  "Lines " + std::to_string(Position) + " and " + std::to_string(target) +
                      " changed places.");
}

// ---------------------------------------------------------------------------
// The journey's description

std::optional<journey::LevelDescription> LevelSpots::Description() const {
    if (!Start || !Exit) {
        return std::nullopt;
    }
    return journey::LevelDescription{Name, *Start, *Exit, Fruit, Checkpoints};
}

const char* SpotName(SpotKind K) {
    switch (K) {
    case SpotKind::Start:
        return "start";
    case SpotKind::Exit:
        return "exit";
    case SpotKind::Fruit:
        return "fruit";
    case SpotKind::Checkpoint:
        return "checkpoint";
    }
    return "spot";
}

journey::Box SpotBox(SpotKind K, const journey::Spot& S) {
    switch (K) {
    case SpotKind::Start:
        return {S.X - 8, S.Y - 24, S.X + 8, S.Y + 4};
    case SpotKind::Exit:
        return journey::FlagBox(S);
    case SpotKind::Fruit:
        return journey::FruitBox(S);
    case SpotKind::Checkpoint:
        return journey::PostBox(S);
    }
    return {};
}

std::string BadLevelName(const std::string& Name) {
    if (Name.empty()) {
        return "A level's name may not be empty.";
    }
    if (Name.size() > journey::MaxNameLength) {
        return "A level's name has at most " + std::to_string(journey::MaxNameLength) +
               " characters.";
    }
    if (Name.front() == ' ' || Name.back() == ' ') {
        return "A level's name neither starts nor ends with a space.";
    }
    for (const char c : Name) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
            return "A level's name may hold only printable ASCII characters (letters, digits, "
                   "spaces and punctuation).";
        }
    }
    return "";
}

std::string DefaultLevelName(const std::string& MapPath) {
    std::string name;
    for (const char c : std::filesystem::path(MapPath).stem().string()) {
        if (name.size() < journey::MaxNameLength) {
            name += (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
                        ? '_'
                        : c;
        }
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    while (!name.empty() && name.front() == ' ') {
        name.erase(name.begin());
    }
    return name.empty() ? "New level" : name;
}

std::vector<std::string> LevelDocument::SpotProblems() const {
    std::vector<std::string> out;
    if (!Spots_) {
        return out;
    }
    if (!Spots_->Start) {
        out.push_back("The level has no start yet: place one with the Start tool.");
    }
    if (!Spots_->Exit) {
        out.push_back("The level has no exit yet: place the flag with the Exit tool.");
    }
    if (Records_.empty()) {
        return out;
    }
    const journey::Extent area = journey::LevelExtent(EncodeMapRecords(Records_));
    const auto check = [&](const journey::Spot& S, const char* What) {
        if (S.X < area.Left || S.X > area.Right || S.Y < area.Top || S.Y > area.Bottom) {
            out.push_back(std::string(What) + " " + std::to_string(S.X) + "," +
                          std::to_string(S.Y) + " is outside the level (x " +
                          std::to_string(area.Left) + ".." + std::to_string(area.Right) + ", y " +
                          std::to_string(area.Top) + ".." + std::to_string(area.Bottom) +
                          "): the game refuses the level.");
        }
    };
    if (Spots_->Start) {
        check(*Spots_->Start, "start");
    }
    if (Spots_->Exit) {
        check(*Spots_->Exit, "exit");
    }
    for (const journey::Spot& f : Spots_->Fruit) {
        check(f, "fruit");
    }
    for (const journey::Spot& c : Spots_->Checkpoints) {
        check(c, "checkpoint");
    }
    return out;
}

std::optional<journey::Spot> LevelDocument::SpotOf(const SpotRef& S) const {
    if (!Spots_) {
        return std::nullopt;
    }
    switch (S.Kind) {
    case SpotKind::Start:
        return Spots_->Start;
    case SpotKind::Exit:
        return Spots_->Exit;
    case SpotKind::Fruit:
        if (S.Index < Spots_->Fruit.size()) {
            return Spots_->Fruit[S.Index];
        }
        break;
    case SpotKind::Checkpoint:
        if (S.Index < Spots_->Checkpoints.size()) {
            return Spots_->Checkpoints[S.Index];
        }
        break;
    }
    return std::nullopt;
}

std::optional<SpotRef> LevelDocument::SpotAt(int32_t X, int32_t Y, int32_t Slack) const {
    if (!Spots_) {
        return std::nullopt;
    }
    const auto holds = [&](SpotKind K, const journey::Spot& S) {
        const journey::Box b = SpotBox(K, S);
        return int64_t{X} >= int64_t{b.Left} - Slack && int64_t{X} < int64_t{b.Right} + Slack &&
               int64_t{Y} >= int64_t{b.Top} - Slack && int64_t{Y} < int64_t{b.Bottom} + Slack;
    };
    for (std::size_t i = Spots_->Checkpoints.size(); i-- > 0;) {
        if (holds(SpotKind::Checkpoint, Spots_->Checkpoints[i])) {
            return SpotRef{SpotKind::Checkpoint, i};
        }
    }
    for (std::size_t i = Spots_->Fruit.size(); i-- > 0;) {
        if (holds(SpotKind::Fruit, Spots_->Fruit[i])) {
            return SpotRef{SpotKind::Fruit, i};
        }
    }
    if (Spots_->Exit && holds(SpotKind::Exit, *Spots_->Exit)) {
        return SpotRef{SpotKind::Exit, 0};
    }
    if (Spots_->Start && holds(SpotKind::Start, *Spots_->Start)) {
        return SpotRef{SpotKind::Start, 0};
    }
    return std::nullopt;
}

EditResult LevelDocument::PlaceSpot(SpotKind Kind, CPoint At) {
    LevelSpots next = Spots_ ? *Spots_ : LevelSpots{DefaultLevelName(Path_), {}, {}, {}, {}};
    const journey::Spot at{At.X, At.Y};
    std::string label;
    switch (Kind) {
    case SpotKind::Start:
        label = next.Start ? "Move the start" : "Place the start";
        next.Start = at;
        break;
    case SpotKind::Exit:
        label = next.Exit ? "Move the exit" : "Place the exit";
        next.Exit = at;
        break;
    case SpotKind::Fruit:
        if (next.Fruit.size() >= journey::MaxFruit) {
            return {false, "A level holds at most " + std::to_string(journey::MaxFruit) +
                               " fruit, as many as the game has item places."};
        }
        next.Fruit.push_back(at);
        label = "Place fruit " + std::to_string(next.Fruit.size());
        break;
    case SpotKind::Checkpoint:
        if (next.Checkpoints.size() >= journey::MaxCheckpoints) {
            return {false, "A level holds at most " + std::to_string(journey::MaxCheckpoints) +
                               " checkpoints."};
        }
        next.Checkpoints.push_back(at);
        label = "Place checkpoint " + std::to_string(next.Checkpoints.size());
        break;
    }
    return CommitSpots(label, std::move(next));
}

EditResult LevelDocument::MoveSpot(const SpotRef& S, CPoint To) {
    const std::optional<journey::Spot> was = SpotOf(S);
    if (!was) {
        return {false, std::string("There is no such ") + SpotName(S.Kind) + "."};
    }
    if (was->X == To.X && was->Y == To.Y) {
        return {false, ""};
    }
    LevelSpots next = *Spots_;
    const journey::Spot to{To.X, To.Y};
    std::string label = std::string("Move the ") + SpotName(S.Kind);
    switch (S.Kind) {
    case SpotKind::Start:
        next.Start = to;
        break;
    case SpotKind::Exit:
        next.Exit = to;
        break;
    case SpotKind::Fruit:
        next.Fruit[S.Index] = to;
        label = "Move fruit " + std::to_string(S.Index + 1);
        break;
    case SpotKind::Checkpoint:
        next.Checkpoints[S.Index] = to;
        label = "Move checkpoint " + std::to_string(S.Index + 1);
        break;
    }
    return CommitSpots(label, std::move(next));
}

EditResult LevelDocument::DeleteSpot(const SpotRef& S) {
    if (!SpotOf(S)) {
        return {false, std::string("There is no such ") + SpotName(S.Kind) + "."};
    }
    std::optional<LevelSpots> next = *Spots_;
    std::string label = std::string("Delete the ") + SpotName(S.Kind);
    switch (S.Kind) {
    case SpotKind::Start:
        next->Start.reset();
        break;
    case SpotKind::Exit:
        next->Exit.reset();
        break;
    case SpotKind::Fruit:
        next->Fruit.erase(next->Fruit.begin() + static_cast<std::ptrdiff_t>(S.Index));
        label = "Delete fruit " + std::to_string(S.Index + 1);
        break;
    case SpotKind::Checkpoint:
        next->Checkpoints.erase(next->Checkpoints.begin() + static_cast<std::ptrdiff_t>(S.Index));
        label = "Delete checkpoint " + std::to_string(S.Index + 1);
        break;
    }
    if (!next->Start && !next->Exit && next->Fruit.empty() && next->Checkpoints.empty()) {
        next.reset(); // a plain map again
    }
    return CommitSpots(label, std::move(next));
}

EditResult LevelDocument::SetLevelName(const std::string& Name, bool Merge) {
    if (const std::string why = BadLevelName(Name); !why.empty()) {
        return {false, why};
    }
    LevelSpots next = Spots_ ? *Spots_ : LevelSpots{};
    if (Spots_ && next.Name == Name) {
        return {false, ""};
    }
    next.Name = Name;
    return CommitSpots("Rename the level", std::move(next), Merge);
}

EditResult LevelDocument::CommitSpots(std::string Label, std::optional<LevelSpots> Next,
                                      bool Merge) {
    if (Next == Spots_) {
        return {false, ""};
    }
    if (Merge && Done_ > 0 && Done_ == History_.size() && Clean_ != Done_ &&
        History_.back().SpotsEdit && History_.back().Label == Label) {
        History_.back().SpotsAfter = Next;
        Spots_ = std::move(Next);
        Notify();
        return {true, ""};
    }
    Step s;
    s.Label = std::move(Label);
    s.SpotsEdit = true;
    s.SpotsBefore = Spots_;
    s.SpotsAfter = Next;
    History_.resize(Done_);
    if (Clean_ > Done_) {
        Clean_ = SIZE_MAX;
    }
    History_.push_back(std::move(s));
    ++Done_;
    Spots_ = std::move(Next);
    Notify();
    return {true, ""};
}

LevelDocument::Origins LevelDocument::Unmoved() const {
    Origins out(Records_.size());
    std::iota(out.begin(), out.end(), 0);
    return out;
}

EditResult LevelDocument::Commit(std::string Label, std::vector<Record> Next, Origins Origin,
                                 std::string Note, bool Merge, bool SelectMade) {
    assert(Origin.size() == Next.size());
    // The lines selected after the edit: those it made (an edit adding lines
    // selects them, and only those), else the selected lines where they went.
    std::set<int32_t> selected;
    for (std::size_t i = 0; i < Origin.size(); ++i) {
        if (SelectMade ? Origin[i] < 0 : Origin[i] >= 0 && Selection_.count(Origin[i]) != 0) {
            selected.insert(static_cast<int32_t>(i));
        }
    }
    if (Merge && Done_ > 0 && Done_ == History_.size() && Clean_ != Done_ &&
        History_.back().Label == Label) {
        // Joins the last step: measured from the state before it.
        const Step last = History_.back();
        History_.pop_back();
        --Done_;
        const int64_t grown =
            static_cast<int64_t>(last.After.size()) - static_cast<int64_t>(last.Before.size());
        for (int32_t& o : Origin) {
            if (o >= last.First + static_cast<int64_t>(last.After.size())) {
                o = static_cast<int32_t>(o - grown);
            } else if (o >= last.First) {
                o = last.Origin[static_cast<std::size_t>(o - last.First)];
            }
        }
        const auto at = Records_.begin() + last.First;
        Records_.erase(at, at + static_cast<std::ptrdiff_t>(last.After.size()));
        Records_.insert(Records_.begin() + last.First, last.Before.begin(), last.Before.end());
        if (Records_ == Next && Origin == Unmoved()) {
            Install(std::move(selected));
            return {true, std::move(Note)};
        }
    }
    // Keep only the changed middle: the step holds what differs. A line that
    // merely equals the one at its place but came from elsewhere is a change,
    // so that the origins of the middle all lie in the middle.
    std::size_t head = 0;
    const std::size_t common = std::min(Records_.size(), Next.size());
    while (head < common && Records_[head] == Next[head] &&
           Origin[head] == static_cast<int32_t>(head)) {
        ++head;
    }
    std::size_t tail = 0;
    while (tail < common - head &&
           Records_[Records_.size() - 1 - tail] == Next[Next.size() - 1 - tail] &&
           Origin[Next.size() - 1 - tail] == static_cast<int32_t>(Records_.size() - 1 - tail)) {
        ++tail;
    }
    Step s;
    s.Label = std::move(Label);
    s.First = static_cast<int32_t>(head);
    s.Before.assign(Records_.begin() + static_cast<std::ptrdiff_t>(head),
                    Records_.end() - static_cast<std::ptrdiff_t>(tail));
    s.After.assign(Next.begin() + static_cast<std::ptrdiff_t>(head),
                   Next.end() - static_cast<std::ptrdiff_t>(tail));
    s.Origin.assign(Origin.begin() + static_cast<std::ptrdiff_t>(head),
                    Origin.end() - static_cast<std::ptrdiff_t>(tail));
    if (s.Before.empty() && s.After.empty()) {
        return {false, ""};
    }
    History_.resize(Done_);
    if (Clean_ > Done_) {
        Clean_ = SIZE_MAX; // the saved state was undone and is now gone
    }
    Records_ = std::move(Next);
    History_.push_back(std::move(s));
    ++Done_;
    Install(std::move(selected));
    return {true, std::move(Note)};
}

std::string LevelDocument::UndoText() const {
    return CanUndo() ? History_[Done_ - 1].Label : "";
}

std::string LevelDocument::RedoText() const {
    return CanRedo() ? History_[Done_].Label : "";
}

void LevelDocument::Undo() {
    if (!CanUndo()) {
        return;
    }
    Apply(History_[--Done_], false);
}

void LevelDocument::Redo() {
    if (!CanRedo()) {
        return;
    }
    Apply(History_[Done_++], true);
}

std::vector<std::string> LevelDocument::HistoryTexts() const {
    std::vector<std::string> out;
    for (const Step& s : History_) {
        out.push_back(s.Label);
    }
    return out;
}

void LevelDocument::Apply(const Step& S, bool Forward) {
    if (S.SpotsEdit) {
        Spots_ = Forward ? S.SpotsAfter : S.SpotsBefore;
        Notify();
        return;
    }
    const std::vector<Record>& removed = Forward ? S.Before : S.After;
    const std::vector<Record>& inserted = Forward ? S.After : S.Before;
    const int64_t end = S.First + static_cast<int64_t>(removed.size());
    const int64_t grown =
        static_cast<int64_t>(inserted.size()) - static_cast<int64_t>(removed.size());
    // The selection goes with its lines; a line the step makes or removes
    // leaves it.
    std::set<int32_t> selected;
    for (const int32_t p : Selection_) {
        if (p < S.First) {
            selected.insert(p);
        } else if (p >= end) {
            selected.insert(static_cast<int32_t>(p + grown));
        } else if (!Forward) {
            if (const int32_t o = S.Origin[static_cast<std::size_t>(p - S.First)]; o >= 0) {
                selected.insert(o);
            }
        }
    }
    if (Forward) {
        for (std::size_t k = 0; k < S.Origin.size(); ++k) {
            if (S.Origin[k] >= 0 && Selection_.count(S.Origin[k]) != 0) {
                selected.insert(S.First + static_cast<int32_t>(k));
            }
        }
    }
    const auto at = Records_.begin() + S.First;
    Records_.erase(at, at + static_cast<std::ptrdiff_t>(removed.size()));
    Records_.insert(Records_.begin() + S.First, inserted.begin(), inserted.end());
    Install(std::move(selected));
}

void LevelDocument::Install(std::set<int32_t> Selected) {
    // The game's own loader: links come out as the game computes them.
    Lines_.LoadFromBytes(EncodeMapRecords(Records_));
    std::erase_if(Selected, [this](int32_t p) { return p < 0 || p >= Count(); });
    const bool moved = Selected != Selection_;
    Selection_ = std::move(Selected);
    if (moved && SelectionChanged) {
        SelectionChanged();
    }
    Notify();
}

void LevelDocument::Notify() {
    if (Changed) {
        Changed();
    }
}

} // namespace leveldoc
