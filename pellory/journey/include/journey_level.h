// SPDX-License-Identifier: GPL-3.0-or-later
// A level of the journey: a map file as the game has always read it, and
// beside it a small text file a person can read and edit that says what the
// level asks for: its name, where the walker starts, where the exit's flag
// stands, where the fruit lies and where the checkpoints are.
//
//     # comments and blank lines are allowed anywhere
//     pellory-level 1
//     name The Meadow
//     start 160,1206        the walker's foot, as pellory --start takes it
//     exit 3000,1200        the foot of the flag: its bottom centre
//     fruit 500,1100        an item's top-left corner (any number of these)
//     checkpoint 1200,1100  a post's foot, where the walker comes back
//
// Level pixels throughout. Pure C++: no SDL, no Qt.
#pragma once

#include "engine.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace journey {

/// The first line that is not a comment: "pellory-level 1".
inline constexpr std::string_view FormatTag = "pellory-level";
inline constexpr int FormatVersion = 1;

/// Bounds of what is read: a description is a few lines.
inline constexpr std::size_t MaxDescriptionBytes = 64 * 1024;
inline constexpr std::size_t MaxLineLength = 200;
inline constexpr std::size_t MaxNameLength = 40;
/// As many fruit as the game has item slots.
inline constexpr std::size_t MaxFruit = 151;
inline constexpr std::size_t MaxCheckpoints = 32;

/// The pictures' sizes in pixels, which the game draws and the check uses.
inline constexpr std::int32_t FlagWidth = 32;
inline constexpr std::int32_t FlagHeight = 64;
inline constexpr std::int32_t PostWidth = 16;
inline constexpr std::int32_t PostHeight = 48;
inline constexpr std::int32_t FruitSize = 24;

/// A fallen walker comes back this far above its checkpoint's post's foot
/// and drops onto the floor there (a foot put exactly on a line falls
/// through it).
inline constexpr std::int32_t RespawnRaise = 32;

/// A point of the description and the line of the file it came from (0 when
/// it was not read from a file).
struct Spot {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    int Line = 0;
    bool operator==(const Spot& o) const { return X == o.X && Y == o.Y; }
};

struct LevelDescription {
    std::string Name;
    Spot Start;
    Spot Exit;
    std::vector<Spot> Fruit;
    std::vector<Spot> Checkpoints;
};

/// A fault in a description, at File:Line (Line 0: the file as a whole).
class DescriptionError : public std::runtime_error {
public:
    DescriptionError(std::string File, int Line, const std::string& Why);
    std::string File;
    int Line;
};

/// Reads a description from its text; File names it in errors.
LevelDescription ParseDescription(std::string_view Text, const std::string& File);
/// Reads a description file: a regular file of at most MaxDescriptionBytes.
LevelDescription ReadDescriptionFile(const std::filesystem::path& Path);
/// The text form; ParseDescription gives back the same description.
std::string WriteDescription(const LevelDescription& Level);
/// Writes the text form to Path atomically (a temporary file beside it,
/// renamed over it). Throws std::runtime_error naming the file.
void SaveDescriptionFile(const std::filesystem::path& Path, const LevelDescription& Level);

/// Where the points of a description may lie: the level's width as the
/// engine measures it (0 .. largest X2 + 32), and from one view's height
/// above its highest line down to its lowest.
struct Extent {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
Extent LevelExtent(std::span<const std::uint8_t> MapBytes);
/// Throws DescriptionError at the first point outside Area.
void CheckInside(const LevelDescription& Level, const Extent& Area, const std::string& File);

/// A rectangle in level pixels, [Left, Right) x [Top, Bottom).
struct Box {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
/// The flag's picture: 32 x 64 above its foot, centred on it.
Box FlagBox(const Spot& Exit);
/// A post's picture: 16 x 48 above its foot, centred on it.
Box PostBox(const Spot& Checkpoint);
/// An item's picture: 24 x 24 from its top-left corner.
Box FruitBox(const Spot& Fruit);
/// Where the walker's foot comes back at a checkpoint.
Spot RespawnPoint(const Spot& Checkpoint);

/// The description beside a map: the same name with ".level" for ".map".
std::filesystem::path DescriptionPathFor(const std::filesystem::path& MapPath);

/// Whether two versions of a level are the same level for its records: a
/// digest of the map's bytes and of the description's points (the name is
/// left out, so renaming a level keeps its records).
std::uint64_t LevelIdentity(std::span<const std::uint8_t> MapBytes, const LevelDescription& Level);

/// One level of a journey folder, as the chooser lists it.
struct JourneyEntry {
    std::string Id; ///< the map's file name without ".map", e.g. "01-meadow"
    std::filesystem::path Map;
    std::filesystem::path Description;
    /// The map's bytes and description, when both read and agree.
    std::vector<std::uint8_t> MapBytes;
    std::optional<LevelDescription> Level;
    std::uint64_t Identity = 0;
    /// Why the level cannot be played (a message naming the file and line).
    std::string Error;
};

/// The most levels a journey folder lists.
inline constexpr std::size_t MaxJourneyLevels = 99;

/// The ".map" files of Folder in order of their names, each read with its
/// description. A level that cannot be read keeps its place with Error set.
/// Throws std::runtime_error when Folder cannot be listed.
std::vector<JourneyEntry> ListJourney(const std::filesystem::path& Folder);
/// Reads one level: its map and the description beside it.
JourneyEntry ReadJourneyLevel(const std::filesystem::path& MapPath);

} // namespace journey
