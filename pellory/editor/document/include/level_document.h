// SPDX-License-Identifier: GPL-3.0-or-later
// The level editor's document: the map's ordered records, the two moving
// platforms' positions and one undo history. Pure C++ over the engine's line
// set: the links, the picking and the file format are the engine's own, so
// what the editor shows and saves is what the game reads.
#pragma once

#include "engine.h"
#include "game_constants.h"
#include "map_maker.h"
#include "map_tool.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace leveldoc {

/// One map record: the seven stored fields of a line, in file order.
using Record = MapRecord;

/// The record moved by (Dx, Dy): its ends and its tile anchor, each held
/// within the int32 plane.
Record Shifted(Record R, int64_t Dx, int64_t Dy);

/// A path the editor will not read or write as a map, and why, in words
/// (a named pipe, a device, a socket: reading one may wait for ever, and
/// writing one sends the level away instead of keeping it).
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Throws FileError when Path names something other than a regular file
/// (following links); a path that does not exist passes.
void RequireRegularFile(const std::string& Path);

/// Why a file's bytes are plainly not a Pellory level, in words ("" when
/// they may be one): a size that is not a whole number of records, tile
/// numbers out of range or coordinates beyond any level's in most records.
/// Reads at most one record more than a map holds.
std::string NotALevel(const std::string& Path);

/// Whether R is the filler a delete puts before the platforms to keep them
/// at their positions (pmap::Filler): no part of the level as the maker sees
/// it, so it is not drawn, fitted, picked or counted.
bool IsFiller(const Record& R);

/// What one line drawn with the line tool gets (DefaultTileFor), said for
/// the maker: its tile, and when that one picture covers only part of the
/// line (a wall taller than a block, a floor wider than its tile), which
/// tool lays the line with a picture all along it.
std::string DescribeDrawnLine(const Record& R);

/// The outcome of an edit: done, or refused with a sentence saying why.
struct EditResult {
    bool Done = true;
    std::string Message; ///< why it was refused, or a note on what else changed
    explicit operator bool() const { return Done; }
};

/// Which of the game's moving platforms.
enum class Platform { Lift, Elevator };

/// The position the game moves as that platform (179 or 180).
int32_t PlatformLine(Platform P);
/// The game's setting of that platform (range and speed).
const pellory::MoverSetting& PlatformSetting(Platform P);
/// "lift" or "elevator".
const char* PlatformName(Platform P);

/// The area a platform's line sweeps from where the map puts it, as the game
/// moves it (level pixels, 64-bit so that extreme maps cannot overflow).
struct SweepBox {
    int64_t Left, Top, Right, Bottom;
};
SweepBox PlatformSweep(Platform P, const Record& R);

/// A good tile and anchor for a new line drawn from (X1,Y1) to (X2,Y2): a
/// flat floor gets the flat grass tile under it, a slope the closest grass
/// slope, a wall a wooden block beside it.
Record DefaultTileFor(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

/// The level being edited.
class LevelDocument {
public:
    LevelDocument();

    /// A new level that plays (pmap::StarterLevel), no file, no history.
    void New();
    /// An empty level, no file, no history.
    void NewEmpty();
    /// Replaces the level by a map file. On a file error (CInOutError), a
    /// path that is no regular file (FileError) or a 2002nd record
    /// (CRangeError) the exception is passed on and the document is left as
    /// it was.
    void Open(const std::string& Path);
    /// Replaces the level by the copy at CopyPath (as Open does) as unsaved
    /// changes to the file at FilePath ("" for none): a level kept when the
    /// editor was ended, taken back.
    void Restore(const std::string& CopyPath, const std::string& FilePath);
    /// Writes the map through the engine's atomic SaveToFile. Throws
    /// CInOutError, or FileError for a path that is no regular file; on
    /// failure the document and its modified mark stay.
    void Save(const std::string& Path);

    /// Writes the level to Path as a copy (for the game to play): the
    /// document's file and modified mark stay. Throws CInOutError.
    void SaveCopy(const std::string& Path) const;

    /// The file the level was last opened from or saved to ("" for none).
    const std::string& FilePath() const { return Path_; }
    /// Edits made since the last open, new or save.
    bool Modified() const { return Done_ != Clean_; }

    /// The records in map order.
    const std::vector<Record>& Records() const { return Records_; }
    int32_t Count() const { return static_cast<int32_t>(Records_.size()); }
    /// The engine's line set built from the records exactly as the game's
    /// loader builds it (AddLine in order), so the walls, links and picking
    /// are the game's.
    const CLines& Lines() const { return Lines_; }
    /// The line at Position (0..Count()-1), with the links the game gives it.
    const CLine& Line(int32_t Position) const {
        return *Lines_.Lines[static_cast<std::size_t>(Position)];
    }

    /// The highest position with an end point in R, through the engine's
    /// SetHitRect / FindLineAt, filler passed over; -1 for none.
    int32_t Pick(const CRect& R);
    /// Every position with an end point in R, but filler.
    std::vector<int32_t> PickAll(const CRect& R);
    /// The game's map check on the current level; each problem names its line.
    pmap::CheckReport Check();

    /// The selected lines. Every edit carries the selection with the lines
    /// it moves, so a selected line stays selected wherever an edit puts it
    /// (a wall put before its floor, lines moved in front of the platforms,
    /// an exchange, undo and redo); an edit that adds lines selects them.
    const std::set<int32_t>& Selection() const { return Selection_; }
    /// Returns whether it changed.
    bool SetSelection(std::set<int32_t> Lines);
    /// The one selected line, or -1.
    int32_t Current() const { return Selection_.size() == 1 ? *Selection_.begin() : -1; }

    /// How many lines are filler (IsFiller).
    int32_t FillerCount() const;

    /// Which platform the line at Position is, if any.
    std::optional<Platform> PlatformAt(int32_t Position) const;

    // Edits. Each one is one undo step; a refused edit changes nothing.
    /// Appends a line and selects it. Refused on a full level (2001 lines).
    EditResult AddLine(const Record& R);
    /// Appends lines in one step (a ground chain, a wall and its blocks, a
    /// paste), then puts each new wall before the floors it touches, so that
    /// the game links them (pmap::OrderWallsBeforeFloors), and selects the new
    /// lines where they ended up. Refused when they do not fit.
    EditResult AddLines(const std::vector<Record>& Records, const std::string& Label);
    /// Moves the lines at Positions by (Dx, Dy), ends and tiles.
    EditResult MoveLines(const std::set<int32_t>& Positions, int32_t Dx, int32_t Dy);
    /// Moves end End (1 or 2) of the line at Position to To, and with it
    /// every end point of another line (not a point) that met it there, so a
    /// chain or a wall's foot stays joined.
    EditResult MoveEndPoint(int32_t Position, int End, CPoint To);
    /// Replaces one line's fields. With Merge, an edit with the same label
    /// right after the last one joins it (a spin box's steps are one entry).
    EditResult SetRecord(int32_t Position, const Record& R, const std::string& Label = "",
                         bool Merge = false);
    /// Replaces several lines' fields in one step.
    EditResult SetRecords(const std::vector<std::pair<int32_t, Record>>& Changes,
                          const std::string& Label);
    /// Removes lines. The platforms keep their positions: for each line
    /// removed before them, the first line after them moves in front of them,
    /// and when none is left, harmless filler (pmap::Filler) takes the place,
    /// so the level keeps the game's minimum. Refused when a platform itself
    /// is removed.
    EditResult DeleteLines(const std::set<int32_t>& Positions);
    /// Moves a line one position earlier (Delta = -1) or later (+1). Refused
    /// when it would move a platform.
    EditResult MoveLine(int32_t Position, int32_t Delta);
    /// Makes the line at Position that platform by exchanging it with the
    /// line at the platform's position.
    EditResult MakePlatform(Platform P, int32_t Position);
    /// Exchanges two lines (the check's fix for a wall after its floor).
    /// Refused for a platform.
    EditResult ExchangeLines(int32_t A, int32_t B);

    // Undo history.
    bool CanUndo() const { return Done_ > 0; }
    bool CanRedo() const { return Done_ < History_.size(); }
    /// The entry Undo / Redo would apply ("" when none).
    std::string UndoText() const;
    std::string RedoText() const;
    void Undo();
    void Redo();
    /// Every entry, oldest first, and how many are done.
    std::vector<std::string> HistoryTexts() const;
    std::size_t DoneCount() const { return Done_; }

    /// Called after every change of the records or the modified mark.
    std::function<void()> Changed;
    /// Called after the selection changed.
    std::function<void()> SelectionChanged;

private:
    // Where each record of a new state stood before the edit: its old
    // position, or -1 for a line the edit made.
    using Origins = std::vector<int32_t>;

    // One undo step: records [First, First + Before.size()) became After;
    // After[k] stood at Origin[k] before (-1: new), always within that range.
    struct Step {
        std::string Label;
        int32_t First = 0;
        std::vector<Record> Before;
        std::vector<Record> After;
        Origins Origin;
    };

    /// Positions 0..Count()-1: the origins of an edit that moves no line.
    Origins Unmoved() const;
    EditResult Commit(std::string Label, std::vector<Record> Next, Origins Origin,
                      std::string Note = "", bool Merge = false, bool SelectMade = false);
    /// Undo (Forward false) or redo one step, the selection carried along.
    void Apply(const Step& S, bool Forward);
    /// The records changed: the lines rebuilt, the selection set (within
    /// the level), then the listeners told.
    void Install(std::set<int32_t> Selected);
    void Notify();
    void Reset(std::vector<Record> Records, std::string Path);

    std::vector<Record> Records_;
    CLines Lines_;
    std::vector<Step> History_;
    std::size_t Done_ = 0;
    // Done_ when the file was last in step; SIZE_MAX when no state matches.
    std::size_t Clean_ = 0;
    std::string Path_;
    std::set<int32_t> Selection_;
};

} // namespace leveldoc
