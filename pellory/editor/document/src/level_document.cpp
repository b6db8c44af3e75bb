// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_document.h"

#include "pellory_art.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <utility>

namespace leveldoc {

// Returns quietly for a regular file, a directory, a missing path or a failed status query, and
// throws FileError for whatever else exists. fs::status follows symbolic links, so a link to a map
// passes. It has to run before the file is touched, because merely opening a named pipe for
// reading can block until something writes to it.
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

// Judges a file without changing any document. An empty string means no objection; otherwise the
// text is the reason. A missing file yields no bytes, so no records and no objection, while a pipe
// or device still throws from the check on the first line.
std::string NotALevel(const std::string& Path) {
    RequireRegularFile(Path);
    std::ifstream in(Path, std::ios::binary);
    // One record more than a map holds is enough to judge; more is not read.
    const std::size_t most =
        (static_cast<std::size_t>(CLines::LineCapacity) + 1) * CLines::RecordSize;
    std::vector<std::uint8_t> bytes(most);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(most));
    // A file shorter than the buffer leaves the stream in a failed state, yet the bytes that
    // arrived are good and gcount counts them. Without this resize the zero bytes left in the
    // buffer would be judged as records.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(Path, ec);
    // The size comes from the file system because the buffer may hold only the beginning of a
    // larger file. When the size cannot be had, this test is skipped, and the trimming below still
    // keeps a partial record away from the decoder.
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
        // One coordinate out of range is enough, and the break counts the record once, so farOut
        // can be compared with the number of records. A coordinate of exactly 16777216, either
        // side of zero, still passes.
        for (const int32_t v : {r.X1, r.Y1, r.X2, r.Y2, r.TileX, r.TileY}) {
            if (v < -FarCoordinate || v > FarCoordinate) {
                ++farOut;
                break;
            }
        }
    }
    // Strictly more than half: of 10 records, 5 bad ones still pass and 6 do not. A level with a
    // few odd records is therefore not turned away.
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

// Moves the ends and the tile together, so the tile keeps its place relative to the line. The sum
// is made in 64 bits and clamped, since 32-bit overflow would be undefined: INT32_MAX - 10 shifted
// by 20 stops at INT32_MAX. Each coordinate is clamped on its own, so a line pushed against the
// limit can change its shape.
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

// Positions 4, 5 and 9 give "4, 5 and 9"; seven positions give the first six and then "and 1
// more". An empty list gives an empty string.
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
    // The smaller and larger coordinates are taken first, so the box is the same whichever way
    // round the line was drawn. Working in 64 bits keeps the reach from overflowing for a line
    // near the ends of the plane.
    return {std::min<int64_t>(R.X1, R.X2) - s.Left, std::min<int64_t>(R.Y1, R.Y2) - s.Up,
            std::max<int64_t>(R.X1, R.X2) + s.Right, std::max<int64_t>(R.Y1, R.Y2) + s.Down};
}

// Chooses a tile from the line's shape alone. The tile starts at the top left corner of the line's
// bounding box with flat grass, which stands for a point and for slopes under 8 rows; the branches
// below replace it for walls and steeper ground.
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
    // The ends are put in left to right order first, so a slope gets the same tile whichever end
    // was drawn first.
    const int64_t yl = leftFirst ? Y1 : Y2;
    const int64_t yr = leftFirst ? Y2 : Y1;
    const int64_t width = std::llabs(int64_t{X2} - X1);
    // A line without width that is not a wall shape keeps the flat tile; going on would divide by
    // zero.
    if (width == 0) {
        return r;
    }
    // From (0,100) to (64,84) the surface climbs 16 rows over 64 columns, so rows is -16 * 32 / 64
    // = -8 and the tile is GentleRise, as the limits themselves belong to the steeper class. From
    // (0,0) to (32,24) rows is 24, which gives SteepFall.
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

// Explains why a line drawn by hand may look bare: it carries a single tile, however long it is.
// The extra hint appears only when the line is longer than that tile, so a 64 px floor with a 32
// px tile gets it and a 32 px floor does not. A tile number outside the table is never used as an
// index; it is shown as a number and taken as 32 px.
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

// Replaces the whole document. History, clean mark and path are set before Install, because
// Install calls the listeners and they may read any of them. With Done_ and Clean_ both 0, the new
// records count as the saved state, and the empty set passed on drops the old selection.
void LevelDocument::Reset(std::vector<Record> Records, std::string Path) {
    Records_ = std::move(Records);
    History_.clear();
    Done_ = 0;
    Clean_ = 0;
    Path_ = std::move(Path);
    Install({});
}

void LevelDocument::New() {
    Reset(pmap::StarterLevel(), "");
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
    Reset(std::move(records), Path);
}

// Loads the content of one file under the name of another. Open has by then notified listeners
// with the copy's path and a clean state, so the path and the mark are set afterwards and
// announced again. SIZE_MAX can't equal Done_, so undoing does not make the document look saved.
void LevelDocument::Restore(const std::string& CopyPath, const std::string& FilePath) {
    Open(CopyPath);
    Path_ = FilePath;
    Clean_ = SIZE_MAX; // no state of the history is the file's
    Notify();
}

// Writes the records through a line set of its own and leaves Path_ and Clean_ alone, so the
// document still belongs to its file and still counts its unsaved changes.
void LevelDocument::SaveCopy(const std::string& Path) const {
    RequireRegularFile(Path);
    CLines copy;
    copy.LoadFromBytes(EncodeMapRecords(Records_));
    copy.SaveToFile(Path);
}

// Positions outside the level are dropped before the comparison, so a request that differs only by
// such positions counts as no change: it returns false and the listener is not called.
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

// The path and the clean mark change only after the write has returned. If it throws, the document
// keeps its old name and its unsaved state.
void LevelDocument::Save(const std::string& Path) {
    RequireRegularFile(Path);
    Lines_.SaveToFile(Path);
    Path_ = Path;
    Clean_ = Done_;
    Notify();
}

bool IsFiller(const Record& R) {
    return R == pmap::Filler();
}

int32_t LevelDocument::FillerCount() const {
    return static_cast<int32_t>(std::count_if(Records_.begin(), Records_.end(), IsFiller));
}

// Relies on Lines_ and Records_ sharing positions, which Install sees to. Setting LineCount to the
// hit hides that line and those above it, so each pass looks at fewer lines and the loop ends. The
// count must be put back before returning, or the hidden lines would be missing from checks and
// saves.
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

// Works because Pick restores LineCount to what it was on entry, not to the full count, so the
// limit lowered here holds from one call to the next. Matches arrive from the highest position
// down and are reversed, so the result is ascending and without filler.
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

// A platform is nothing but a position, so a level too short to reach that position has no such
// platform, and the result is then empty.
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
        // False with an empty message means there was nothing to do; a refusal carries a text
        // saying why.
        return {false, ""};
    }
    if (Records_.size() + Records.size() > static_cast<std::size_t>(CLines::LineCapacity)) {
        return {false, "The level is full: " + std::to_string(Records.size()) +
                           " more lines do not fit in the " + std::to_string(CLines::LineCapacity) +
                           " a map holds."};
    }
    std::vector<Record> next = Records_;
    next.insert(next.end(), Records.begin(), Records.end());
    // Old lines carry their own position and the added ones -1. Commit selects the -1 entries, so
    // the added lines end up selected wherever the exchanges below put them.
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

// One position outside the level refuses the whole move, so a selection is never moved in part.
// The shifted records go to SetRecords together and make a single undo step.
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

// Drags one end and takes along the ends of other lines lying on exactly the same spot, so joined
// lines stay joined. With lines (0,0)-(32,0) and (32,0)-(64,0), moving end 2 of the first to
// (32,8) turns the second into (32,8)-(64,0). Tile positions stay where they are, and the whole
// change is one undo step.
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
    // Both positions are checked, since an exchange changes the line at each of them and would
    // hand the platform's role to another line.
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

// With Merge set, repeated changes under the same label join into one step: a tile changed from 3
// to 4 and then to 5 is undone straight back to 3. A record equal to the present one returns early
// and adds no step.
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

// Changes are made on a copy, so a bad position found halfway leaves the document untouched. If a
// position occurs twice, the later record wins.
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

// Positions outside the level are ignored, but a platform among the rest refuses the whole
// deletion. Since std::set iterates in ascending order, doomed is sorted, as the binary searches
// below require.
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
    // Counts the deleted lines that stood before the lift. Only those shift the platforms;
    // deleting lines after them leaves their positions as they were.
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
    // Copied before the rotation, which reorders origin too. The note names the lines by the
    // positions they had before the deletion.
    const std::vector<int32_t> moved(origin.begin() + firstAfter,
                                     origin.begin() + firstAfter + taken);
    std::rotate(next.begin() + (lift - before), next.begin() + firstAfter,
                next.begin() + firstAfter + taken);
    std::rotate(origin.begin() + (lift - before), origin.begin() + firstAfter,
                origin.begin() + firstAfter + taken);
    // No line left after the platforms: filler keeps them where the game
    // looks for them.
    const int32_t filler = before - taken;
    // With 181 lines and two deleted before the platforms, nothing follows to be taken, so two
    // filler lines go in at 177 and push the platforms from 177 and 178 back to 179 and 180. The
    // origins get -1 at the same places to stay in step with next.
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

// Exchanges the chosen line with the one at the platform's position, so other lines keep theirs.
// Choosing the other platform's line is allowed and makes the two swap roles.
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

// The identity mapping, line i coming from position i. Edits start from it and then record only
// what they move or add.
LevelDocument::Origins LevelDocument::Unmoved() const {
    Origins out(Records_.size());
    std::iota(out.begin(), out.end(), 0);
    return out;
}

// The common path of the edits. Origin[i] tells where line i of Next stood before the edit, or -1
// for a new line. From it come the selection after the edit and a history step that stores only
// the stretch that changed. It returns false, with history and selection untouched, when nothing
// differs.
EditResult LevelDocument::Commit(std::string Label, std::vector<Record> Next, Origins Origin,
                                 std::string Note, bool Merge, bool SelectMade) {
    assert(Origin.size() == Next.size());
    // The lines selected after the edit: those it made (an edit adding lines
    // selects them, and only those), else the selected lines where they went.
    std::set<int32_t> selected;
    // This must come before the merge below, which rewrites Origin to count from an older state,
    // while Selection_ holds positions of the present one.
    for (std::size_t i = 0; i < Origin.size(); ++i) {
        if (SelectMade ? Origin[i] < 0 : Origin[i] >= 0 && Selection_.count(Origin[i]) != 0) {
            selected.insert(static_cast<int32_t>(i));
        }
    }
    // Joining needs the last step to be the newest one, with nothing undone after it, and to have
    // the same label. A state that was just saved is left as a step of its own, so that undo can
    // still stop at it.
    if (Merge && Done_ > 0 && Done_ == History_.size() && Clean_ != Done_ &&
        History_.back().Label == Label) {
        // Joins the last step: measured from the state before it.
        const Step last = History_.back();
        History_.pop_back();
        --Done_;
        const int64_t grown =
            static_cast<int64_t>(last.After.size()) - static_cast<int64_t>(last.Before.size());
        // Leads each origin back through the last step. Positions after its stretch shift by the
        // lines it added, those inside it are looked up in its own origins, and those before it,
        // like the -1 of new lines, stay as they are.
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
        // The joined edits cancel out, for example a value changed and then set back. The step
        // stays removed, and if the state before it was the saved one, the document counts as
        // saved again.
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
    // A new edit drops the undone steps, so redo ends here. This must precede the push, which has
    // to land at index Done_.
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

// Done_ divides the history: steps below it are applied, and those from it on are undone and wait
// for redo.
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
    // Done_ moves before Apply runs, because Apply ends by notifying listeners, who may ask at
    // once for the undo and redo texts. Redo does the same.
    Apply(History_[--Done_], false);
}

void LevelDocument::Redo() {
    if (!CanRedo()) {
        return;
    }
    Apply(History_[Done_++], true);
}

// Lists undone steps as well as applied ones, oldest first.
std::vector<std::string> LevelDocument::HistoryTexts() const {
    std::vector<std::string> out;
    for (const Step& s : History_) {
        out.push_back(s.Label);
    }
    return out;
}

void LevelDocument::Apply(const Step& S, bool Forward) {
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
    // Origins lead from the new positions back to the old ones, so undoing looks them up directly,
    // while redoing walks through them to find which new lines came from selected ones.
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

// Must follow each change to Records_, since picking, checking and saving work on Lines_. The
// selection is stored before the listeners are called, so they find the new lines and the new
// selection together. SelectionChanged fires only if the selection differs, Changed each time.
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
