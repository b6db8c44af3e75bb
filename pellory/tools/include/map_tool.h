// SPDX-License-Identifier: GPL-3.0-or-later
// The map tool's library: the level's text form, the map check and an
// offline picture of a level. Everything goes through the engine's own line
// set (CLines): AddLine builds the links exactly as the game's loader does.
#pragma once

#include "engine.h"
#include "game_constants.h"
#include "pellory_art.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pmap {

/// Number of tile pictures in the tile list, from the tile catalogue.
constexpr int32_t TileCount = pellory::art::TileCount;

/// The tile's name ("S1", "W2", "l1", ...) or nullopt outside 0..TileCount-1.
std::optional<std::string_view> TileName(int32_t Index);
/// The valid tile indices as the messages give them: "0..25".
std::string TileRange();
/// The index of a tile name (case-insensitive) or nullopt.
std::optional<int32_t> TileIndexOf(std::string_view Name);

/// A fault in a level text, located at File:Line (1-based).
class TextError : public std::runtime_error {
public:
    TextError(std::string File, int Line, const std::string& Message);
    std::string File;
    int Line;
};

/// Replaces Out by the records of a level text.
///
/// Format: one record a line, `x1 y1 x2 y2 tileX tileY tile`, where tile is a
/// tile name or an index 0..25; `#` starts a comment that runs to the end of
/// the line; blank lines are allowed. Records become lines in file order, so
/// the order is the map's: it decides the wall links and which lines the game
/// moves. Numbers must be whole int32 decimals. Throws TextError.
/// A text longer than MaxLevelTextBytes, or a line longer than
/// MaxLevelTextLine characters, is refused: the level's text is some 50 bytes
/// a line, 2001 lines at most.
void ReadLevelText(std::string_view Text, const std::string& Name, CLines& Out);
/// The same on a stream, of which at most MaxLevelTextBytes + 1 bytes are read.
void ReadLevelText(std::istream& In, const std::string& Name, CLines& Out);
/// ReadLevelText on a regular file; a file that cannot be read (missing, a
/// pipe, a device, too long) is a TextError at line 0 that says why.
void ReadLevelTextFile(const std::string& Path, CLines& Out);
constexpr std::size_t MaxLevelTextBytes = std::size_t{8} << 20;
constexpr std::size_t MaxLevelTextLine = 4096;

/// What LoadMapFile found besides the lines.
struct LoadedMap {
    std::size_t Bytes = 0; ///< the file's length (at most one byte past 2001 records read)
    bool CutShort = false; ///< within 2001 records, the length is not a whole number of them
    bool TooMany = false;  ///< a 2002nd record: the first 2001 are loaded
};
/// Loads a map file as the game's loader reads it, for the map tool: only a
/// regular file is read (a pipe or a device is refused), and at most one byte
/// past the 2001 records. Throws std::runtime_error naming the file and the
/// cause.
LoadedMap LoadMapFile(const std::string& Path, CLines& Out);

/// Writes the set in the text form, one record a line, each followed by its
/// position as a comment. Reading the result back gives the same map. A tile
/// index outside 0..25 is written as its number, which the reader refuses.
void WriteLevelText(CLines& Lines, std::ostream& Out);

/// The least number of lines a level for the game needs (its two platforms,
/// pellory::Lift and pellory::Elevator, are the last two).
using pellory::GameMinimumLines;

/// Largest coordinate size the check accepts for any end point or tile
/// position: products of two such coordinates, as the engine forms them,
/// stay well inside 32 bits.
constexpr int32_t CoordinateLimit = 30000;

/// One problem the check found.
struct Problem {
    std::string Text;  ///< one sentence, naming its line first ("line 12 (x,y)-(x,y): ...")
    int32_t Line = -1; ///< the line it is about; -1 for the whole level or file
    bool Rejects =
        false; ///< the game cannot play the level as it is (else: it plays, but shows it wrong)
    int32_t SwapWith = -1; ///< the fix, when there is one: exchange Line with this line
};

/// Result of CheckLevel: counts and every problem found, one sentence each.
struct CheckReport {
    int32_t Lines = 0;
    int32_t Walls = 0;
    int32_t Floors = 0;     ///< neither wall nor zero-length
    int32_t ZeroLength = 0; ///< both end points equal
    std::vector<Problem> Problems;
    /// Whether the game would refuse or break on the level.
    bool GameRejects() const;
};

/// The largest magnitude of the 32-bit products and sums that the walker's
/// probe forms with this line, for a walker anywhere within 1024 px of it
/// (and of Sweep's extra reach, for a line that a platform moves). The
/// engine's results equal the 32-bit ones only while this stays below 2^31.
using Sweep = pellory::MoverSweep;
int64_t LargestProbeTerm(const CLine& L, const Sweep& S = {});
/// How far the game's platforms carry their lines from where the map puts
/// them (pellory::SweepOf their settings); no reach for any other position.
Sweep PlatformReach(int32_t Position);

/// Checks a loaded set as a level for the game: tile indices, coordinates
/// within the engine's safe range, at least 181 lines, lines 179 and 180
/// floors; and as the game shows it: every tile drawn whenever it is on
/// screen (TileAlwaysDrawn, or a copy that another line always draws at
/// the same place: TileRepeatedByDrawnLine), every wall before the floors it touches
/// (FloorsBeforeWall), so that the game links them.
CheckReport CheckLevel(CLines& Lines);
/// Loads (LoadMapFile) and checks a map file. A length that is not a
/// multiple of 28 and a 2002nd record are problems too. Throws
/// std::runtime_error when the file cannot be read.
CheckReport CheckMapFile(const std::string& Path);

/// An RGB picture, 3 bytes a pixel, rows top to bottom.
struct Image {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<std::uint8_t> Rgb;
    void Put(int32_t X, int32_t Y, std::uint8_t R, std::uint8_t G, std::uint8_t B);
};

/// The picture as a binary PPM (P6).
std::vector<std::uint8_t> EncodePpm(const Image& Picture);

/// The tile pictures, decoded from the game's embedded ones (index order).
struct TileArt {
    std::vector<Image> Tiles; ///< TileCount pictures
};
const TileArt& EmbeddedTileArt();

struct RenderOptions {
    bool DrawTiles = true;            ///< the tiles, keyed as the game keys them
    bool DrawLines = true;            ///< lines over the tiles: floors, walls, platforms
    int32_t StartX = pellory::StartX; ///< the walker's start, marked with a cross
    int32_t StartY = pellory::StartY;
};

/// A picture of the whole level (0,0 .. level size), tiles drawn in line
/// order like the game draws them, with the platforms' reach outlined.
Image RenderLevel(CLines& Lines, const RenderOptions& Options);

} // namespace pmap
