// SPDX-License-Identifier: GPL-3.0-or-later
#include "journey_level.h"

#include "bounded_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace journey {

namespace fs = std::filesystem;

// Reads, checks and writes the text that describes a level, and pairs each map in a folder with
// its description. ReadJourneyLevel drives the path for one level: load the map, parse the
// description beside it, check that its points lie inside the level, then compute an identity from
// both. Parsing faults travel as DescriptionError, which carries the file and line, and end as
// text in the entry, so one bad level does not stop ListJourney. The box functions fix how a point
// relates to the flag, post or fruit drawn for it.
DescriptionError::DescriptionError(std::string FileName, int LineNumber, const std::string& Why)
    : std::runtime_error(FileName + (LineNumber > 0 ? ":" + std::to_string(LineNumber) : "") +
                         ": " + Why),
      File(std::move(FileName)), Line(LineNumber) {}

namespace {

// A carriage return is dropped only at the back, which lets files with CRLF line ends parse. The
// result still points into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// The whole of s must be one number: from_chars stops at the first character it cannot use, so
// "5x" leaves p short of end and is refused. A leading minus is accepted, a plus is not, and
// 99999999999 fails as out of range.
std::optional<std::int32_t> Number(std::string_view s) {
    s = Trim(s);
    std::int32_t v = 0;
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, v);
    if (s.empty() || ec != std::errc() || p != end) {
        return std::nullopt;
    }
    return v;
}

// Splits at the first comma, so "1,2,3" is refused because "2,3" is not a number. Blanks around
// either number are trimmed away, so "5 , 6" is accepted.
std::optional<Spot> Point(std::string_view s, int Line) {
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto x = Number(s.substr(0, comma));
    const auto y = Number(s.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return Spot{*x, *y, Line};
}

std::string PointText(const Spot& S) {
    return std::to_string(S.X) + "," + std::to_string(S.Y);
}

} // namespace

// One pass over the lines, stopping at the first fault by throwing. After the format line the
// keywords may come in any order; name, start and exit must appear exactly once, while fruit and
// checkpoints keep the order they are written in.
LevelDescription ParseDescription(std::string_view Text, const std::string& File) {
    if (Text.size() > MaxDescriptionBytes) {
        throw DescriptionError(File, 0,
                               "more than " + std::to_string(MaxDescriptionBytes) + " bytes");
    }
    LevelDescription d;
    bool version = false, name = false, start = false, exit = false;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < Text.size()) {
        std::size_t eol = Text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = Text.size();
        }
        const std::string_view raw = Text.substr(pos, eol - pos);
        // Steps over the newline. For a last line without one, pos ends up past the text and the
        // loop stops.
        pos = eol + 1;
        ++lineNo;
        // Throws every time it is called, and the code below relies on that: *at is read after the
        // check for an empty point without another test.
        const auto fail = [&](const std::string& Why) {
            throw DescriptionError(File, lineNo, Why);
        };
        // Measured before trimming, so comments and trailing blanks count toward the limit too.
        if (raw.size() > MaxLineLength) {
            fail("line longer than " + std::to_string(MaxLineLength) + " characters");
        }
        if (raw.find('\0') != std::string_view::npos) {
            fail("not text (a zero byte)");
        }
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // With no blank in the line, space is npos, word becomes the whole line and rest stays
        // empty.
        const std::size_t space = line.find_first_of(" \t");
        const std::string_view word = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : Trim(line.substr(space));
        // The first line that is neither blank nor a comment must be the format line, so comments
        // may stand above it.
        if (!version) {
            if (word != FormatTag) {
                fail("not a level description: the first line must be \"" + std::string(FormatTag) +
                     " " + std::to_string(FormatVersion) + "\"");
            }
            // An unreadable version gives an empty optional, which differs from every number, so
            // "x" and "2" take the same path.
            if (Number(rest) != FormatVersion) {
                fail("version '" + std::string(rest) + "' is not one this game reads (" +
                     std::to_string(FormatVersion) + ")");
            }
            version = true;
            continue;
        }
        if (word == "name") {
            if (name) {
                fail("a second name");
            }
            if (rest.empty()) {
                fail("the name is empty");
            }
            if (rest.size() > MaxNameLength) {
                fail("the name is longer than " + std::to_string(MaxNameLength) + " characters");
            }
            // The name was trimmed already, so a tab found here lies inside it and is refused.
            for (const char c : rest) {
                if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
                    fail("the name may hold only printable ASCII characters");
                }
            }
            d.Name = std::string(rest);
            name = true;
            continue;
        }
        // The word is checked before the point, so an unknown "goal 5,5" is reported as an unknown
        // word and not as bad coordinates.
        if (word != "start" && word != "exit" && word != "fruit" && word != "checkpoint") {
            fail("'" + std::string(word) +
                 "' is not understood (name, start, exit, fruit or checkpoint)");
        }
        const std::optional<Spot> at = Point(rest, lineNo);
        if (!at) {
            fail(std::string(word) + " wants X,Y (two whole numbers), not '" + std::string(rest) +
                 "'");
        }
        if (word == "start") {
            if (start) {
                fail("a second start");
            }
            d.Start = *at;
            start = true;
        } else if (word == "exit") {
            if (exit) {
                fail("a second exit");
            }
            d.Exit = *at;
            exit = true;
        } else if (word == "fruit") {
            // Tested before the push, so exactly MaxFruit fruit are accepted and the next one is
            // refused at its own line.
            if (d.Fruit.size() == MaxFruit) {
                fail("more than " + std::to_string(MaxFruit) + " fruit");
            }
            d.Fruit.push_back(*at);
        } else {
            if (d.Checkpoints.size() == MaxCheckpoints) {
                fail("more than " + std::to_string(MaxCheckpoints) + " checkpoints");
            }
            d.Checkpoints.push_back(*at);
        }
    }
    const auto missing = [&](const char* What) {
        throw DescriptionError(File, 0, std::string("no ") + What + " line");
    };
    // Getting here without a version means the text held nothing but blanks and comments; other
    // content would have thrown above.
    if (!version) {
        throw DescriptionError(File, 0,
                               "empty: a description starts with \"" + std::string(FormatTag) +
                                   " " + std::to_string(FormatVersion) + "\"");
    }
    if (!name) {
        missing("name");
    }
    if (!start) {
        missing("start");
    }
    if (!exit) {
        missing("exit");
    }
    return d;
}

LevelDescription ReadDescriptionFile(const fs::path& Path) {
    const BoundedRead file = ReadBoundedFile(Path, MaxDescriptionBytes);
    if (!file.Error.empty()) {
        throw DescriptionError(Path.string(), 0, file.Error);
    }
    return ParseDescription(
        std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()),
        Path.string());
}

std::string WriteDescription(const LevelDescription& Level) {
    std::string s = std::string(FormatTag) + " " + std::to_string(FormatVersion) + "\n";
    s += "name " + Level.Name + "\n";
    s += "start " + PointText(Level.Start) + "\n";
    s += "exit " + PointText(Level.Exit) + "\n";
    for (const Spot& f : Level.Fruit) {
        s += "fruit " + PointText(f) + "\n";
    }
    for (const Spot& c : Level.Checkpoints) {
        s += "checkpoint " + PointText(c) + "\n";
    }
    return s;
}

void SaveDescriptionFile(const fs::path& Path, const LevelDescription& Level) {
    const std::string text = WriteDescription(Level);
    WriteFileAtomically(Path,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Extent LevelExtent(std::span<const std::uint8_t> MapBytes) {
    // Measured as the engine measures the level, so "outside" here is where
    // the game's walker has left the level.
    CEngine e;
    e.LoadFromBytes(MapBytes);
    e.MeasureLevel();
    // Starts at 0, so a level whose lines all lie below y 0 still has its top measured from 0.
    std::int32_t top = 0;
    for (std::int32_t i = 0; i < e.LineCount; ++i) {
        const CLine& l = *e.GetLine(i);
        top = std::min({top, l.Y1, l.Y2});
    }
    // The area reaches 480 above the highest line: a line end at y -100 gives a top of -580. The
    // subtraction is done in 64 bits and clamped, since a line near INT32_MIN would overflow 32.
    return {0,
            static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{top} - 480, INT32_MIN)),
            e.LevelWidth, e.LevelHeight};
}

// The edges count as inside. The first point outside throws, in the order start, exit, fruit,
// checkpoints, carrying the line it was read from.
void CheckInside(const LevelDescription& Level, const Extent& Area, const std::string& File) {
    const auto check = [&](const Spot& S, const char* What) {
        if (S.X < Area.Left || S.X > Area.Right || S.Y < Area.Top || S.Y > Area.Bottom) {
            throw DescriptionError(
                File, S.Line,
                std::string(What) + " " + PointText(S) + " is outside the level (x " +
                    std::to_string(Area.Left) + ".." + std::to_string(Area.Right) + ", y " +
                    std::to_string(Area.Top) + ".." + std::to_string(Area.Bottom) + ")");
        }
    };
    check(Level.Start, "start");
    check(Level.Exit, "exit");
    for (const Spot& f : Level.Fruit) {
        check(f, "fruit");
    }
    for (const Spot& c : Level.Checkpoints) {
        check(c, "checkpoint");
    }
}

// The spot is the middle of the flag's foot, so the box extends upward from Exit.Y and half the
// width to each side.
Box FlagBox(const Spot& Exit) {
    return {Exit.X - FlagWidth / 2, Exit.Y - FlagHeight, Exit.X + FlagWidth / 2, Exit.Y};
}

Box PostBox(const Spot& Checkpoint) {
    return {Checkpoint.X - PostWidth / 2, Checkpoint.Y - PostHeight, Checkpoint.X + PostWidth / 2,
            Checkpoint.Y};
}

// Unlike the flag and the posts, a fruit's spot is the upper left corner of its box.
Box FruitBox(const Spot& Fruit) {
    return {Fruit.X, Fruit.Y, Fruit.X + FruitSize, Fruit.Y + FruitSize};
}

// Lifts the checkpoint's foot by RespawnRaise, clamped at INT32_MIN, and keeps the line so that
// the point can still be traced to its source.
Spot RespawnPoint(const Spot& Checkpoint) {
    return {Checkpoint.X,
            static_cast<std::int32_t>(
                std::max<std::int64_t>(std::int64_t{Checkpoint.Y} - RespawnRaise, INT32_MIN)),
            Checkpoint.Line};
}

// Swaps the extension only, so "a/01.map" is described by "a/01.level" in the same folder.
fs::path DescriptionPathFor(const fs::path& MapPath) {
    fs::path p = MapPath;
    p.replace_extension(".level");
    return p;
}

std::uint64_t LevelIdentity(std::span<const std::uint8_t> MapBytes, const LevelDescription& Level) {
    // FNV-1a over the map and the points in the description's own text form.
    std::uint64_t h = 14695981039346656037ull;
    const auto add = [&h](std::uint8_t b) {
        h ^= b;
        h *= 1099511628211ull;
    };
    for (const std::uint8_t b : MapBytes) {
        add(b);
    }
    // Clearing the name lets a level be renamed without losing its records. The points are hashed
    // as WriteDescription orders them, so moving or reordering fruit changes the identity, while
    // editing comments in the file does not.
    LevelDescription points = Level;
    points.Name.clear();
    for (const char c : WriteDescription(points)) {
        add(static_cast<std::uint8_t>(c));
    }
    return h;
}

// Does not let a standard exception out: a failure is left in Error, and Level stays empty.
JourneyEntry ReadJourneyLevel(const fs::path& MapPath) {
    JourneyEntry e;
    e.Id = MapPath.stem().string();
    e.Map = MapPath;
    e.Description = DescriptionPathFor(MapPath);
    try {
        CLines lines;
        lines.LoadFromFile(MapPath.string());
        if (lines.LineCount == 0) {
            e.Error = MapPath.string() + ": an empty map";
            return e;
        }
        // The identity is taken over the map as the loader writes it back, not over the bytes on
        // disk.
        e.MapBytes = lines.SaveToBytes();
        LevelDescription level = ReadDescriptionFile(e.Description);
        CheckInside(level, LevelExtent(e.MapBytes), e.Description.string());
        e.Identity = LevelIdentity(e.MapBytes, level);
        // Set last, so an entry that holds a Level has passed the checks above and has its
        // Identity.
        e.Level = std::move(level);
    } catch (const DescriptionError& x) {
        // This handler has to come before the general one, because DescriptionError is itself a
        // std::exception. Its text already names the description file; the handler below would put
        // the map's path in front.
        e.Error = x.what();
    } catch (const std::exception& x) {
        e.Error = MapPath.string() + ": " + x.what();
    }
    return e;
}

std::vector<JourneyEntry> ListJourney(const fs::path& Folder) {
    std::error_code ec;
    std::vector<fs::path> maps;
    // Both opening the folder and stepping through it report through ec, so a failure partway ends
    // the loop and is thrown below instead of returning a partial list.
    for (fs::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".map") {
            maps.push_back(it->path());
        }
    }
    if (ec) {
        throw std::runtime_error(Folder.string() + ": " + ec.message());
    }
    // Directory order is unspecified, and IsOpen unlocks levels by their place in this list, so
    // file names decide the order of play.
    std::sort(maps.begin(), maps.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    // Cut after sorting, so the levels kept are the first by name and not whichever the directory
    // gave first.
    if (maps.size() > MaxJourneyLevels) {
        maps.resize(MaxJourneyLevels);
    }
    std::vector<JourneyEntry> out;
    out.reserve(maps.size());
    for (const fs::path& m : maps) {
        out.push_back(ReadJourneyLevel(m));
    }
    return out;
}

} // namespace journey
