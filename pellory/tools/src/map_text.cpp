// SPDX-License-Identifier: GPL-3.0-or-later
// The level's text form: one record a line, read into and written from the
// engine's own line set.
#include "map_tool.h"
#include "whole_file.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

namespace pmap {

namespace {

// The tiles' names in the text form are the catalogue's.
constexpr auto Names = [] {
    // Filled in table order at compile time, so a name's position here is its tile index; TileName
    // and TileIndexOf both depend on that.
    std::array<std::string_view, TileCount> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        names[i] = pellory::art::TileTable[i].Name;
    }
    return names;
}();

// In the order the fields stand on a line. The array's size is the field count ReadLevelText
// demands, and the first six names go with the slots of its number array.
constexpr std::array<std::string_view, 7> FieldNames = {"x1",    "y1",    "x2",  "y2",
                                                        "tileX", "tileY", "tile"};

bool EqualNoCase(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (std::size_t i = 0; i < A.size(); ++i) {
        // The casts matter: std::tolower is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::tolower(static_cast<unsigned char>(A[i])) !=
            std::tolower(static_cast<unsigned char>(B[i]))) {
            return false;
        }
    }
    return true;
}

// Counting '\r' as blank lets files with CRLF line ends read like any other; '\n' is absent
// because ReadLevelText has already split on it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The fields are views into Text and hold no copy, so they must not outlive it. Runs of blanks
// separate fields without making empty ones, and a blank line gives an empty list.
std::vector<std::string_view> SplitFields(std::string_view Text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < Text.size()) {
        while (i < Text.size() && IsBlank(Text[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < Text.size() && !IsBlank(Text[i])) {
            ++i;
        }
        // After trailing blanks both loops stop at the end of the text with i == start, and no
        // field is added.
        if (i > start) {
            out.push_back(Text.substr(start, i - start));
        }
    }
    return out;
}

// A shown token is cut short, so a hostile line cannot flood the message.
std::string Shown(std::string_view Token) {
    constexpr std::size_t Limit = 24;
    if (Token.size() <= Limit) {
        return std::string(Token);
    }
    return std::string(Token.substr(0, Limit)) + "...";
}

// A whole token as an int32: digits with an optional leading minus, nothing
// before or after, within the int32 range.
int32_t ParseInt32(std::string_view Token, std::string_view Field, const std::string& File,
                   int Line) {
    int32_t value = 0;
    const char* first = Token.data();
    const char* last = Token.data() + Token.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Tested first so that a number that is too large gets its own message instead of "bad
    // number".
    if (error == std::errc::result_out_of_range) {
        throw TextError(File, Line,
                        "number '" + Shown(Token) + "' in field " + std::string(Field) +
                            " is outside the 32-bit range");
    }
    // "12x" parses as 12 without an error, and the leftover "x" shows in end != last. An empty
    // token fails through the error code.
    if (error != std::errc() || end != last) {
        throw TextError(File, Line,
                        "bad number '" + Shown(Token) + "' in field " + std::string(Field));
    }
    return value;
}

int32_t ParseTile(std::string_view Token, const std::string& File, int Line) {
    // Names are tried before numbers, and letter case does not matter: "s1" finds S1.
    if (const auto index = TileIndexOf(Token)) {
        return *index;
    }
    // A leading digit or minus decides which message a bad token gets: "-5" is reported as outside
    // the range, "+5" as an unknown tile.
    const bool numeric =
        !Token.empty() && (std::isdigit(static_cast<unsigned char>(Token[0])) || Token[0] == '-');
    if (!numeric) {
        throw TextError(File, Line,
                        "unknown tile '" + Shown(Token) +
                            "' (names: S1..S16, W1..W4, l1, n1..n5, or an index " + TileRange() +
                            ")");
    }
    const int32_t index = ParseInt32(Token, "tile", File, Line);
    if (index < 0 || index >= TileCount) {
        throw TextError(File, Line,
                        "tile index " + std::to_string(index) + " outside " + TileRange());
    }
    return index;
}

} // namespace

// An index outside the table gives nullopt, which WriteLevelText takes as the sign to print the
// bare number.
std::optional<std::string_view> TileName(int32_t Index) {
    if (Index < 0 || Index >= TileCount) {
        return std::nullopt;
    }
    return Names[static_cast<std::size_t>(Index)];
}

std::string TileRange() {
    return "0.." + std::to_string(TileCount - 1);
}

std::optional<int32_t> TileIndexOf(std::string_view Name) {
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (EqualNoCase(Name, Names[i])) {
            return static_cast<int32_t>(i);
        }
    }
    return std::nullopt;
}

// Line numbers count from 1; 0 stands for the file as a whole and leaves the number out of the
// message. The base class is built first, so FileName is still intact there and is moved into File
// afterwards.
TextError::TextError(std::string FileName, int LineNumber, const std::string& Message)
    : std::runtime_error(LineNumber > 0
                             ? FileName + ":" + std::to_string(LineNumber) + ": " + Message
                             : FileName + ": " + Message),
      File(std::move(FileName)), Line(LineNumber) {}

// Out is filled line by line, so after a TextError it may hold the records read before the bad
// line; callers must not take it for a complete level.
void ReadLevelText(std::string_view Text, const std::string& Name, CLines& Out) {
    Out.Clear();
    if (Text.size() > MaxLevelTextBytes) {
        throw TextError(Name, 0,
                        "longer than " + std::to_string(MaxLevelTextBytes) +
                            " bytes: not a level text (a map holds at most " +
                            std::to_string(CLines::LineCapacity) + " lines)");
    }
    int lineNumber = 0;
    while (!Text.empty()) {
        ++lineNumber;
        const std::size_t end = Text.find('\n');
        std::string_view content = Text.substr(0, end);
        // Without a newline this is the last line: content already took the rest, and emptying
        // Text ends the loop.
        Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
        // Measured before the comment is cut off, so a long comment counts towards the limit too.
        if (content.size() > MaxLevelTextLine) {
            throw TextError(Name, lineNumber,
                            "line longer than " + std::to_string(MaxLevelTextLine) + " characters");
        }
        if (const auto hash = content.find('#'); hash != std::string_view::npos) {
            content = content.substr(0, hash);
        }
        const std::vector<std::string_view> fields = SplitFields(content);
        if (fields.empty()) {
            continue;
        }
        if (fields.size() != FieldNames.size()) {
            throw TextError(Name, lineNumber,
                            "expected 7 fields (x1 y1 x2 y2 tileX tileY tile), found " +
                                std::to_string(fields.size()));
        }
        // All seven fields are parsed before AddLine is called, so a line with a bad field adds no
        // record.
        std::array<int32_t, 6> v{};
        for (std::size_t i = 0; i < v.size(); ++i) {
            v[i] = ParseInt32(fields[i], FieldNames[i], Name, lineNumber);
        }
        const int32_t tile = ParseTile(fields[6], Name, lineNumber);
        if (!Out.AddLine(CPoint{v[0], v[1]}, CPoint{v[2], v[3]})) {
            throw TextError(Name, lineNumber,
                            "too many lines: a map holds at most " +
                                std::to_string(CLines::LineCapacity));
        }
        // AddLine is given the end points alone; the tile's place and index go into the record it
        // has just appended, the last one.
        CLine* L = Out.GetLine(Out.LineCount - 1);
        L->TileX = v[4];
        L->TileY = v[5];
        L->TileIndex = tile;
    }
}

void ReadLevelText(std::istream& In, const std::string& Name, CLines& Out) {
    // Never more than one byte past the limit, whatever the stream holds.
    std::string text(MaxLevelTextBytes + 1, '\0');
    In.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A stream shorter than the buffer sets eofbit and failbit, which is the normal case here, so
    // bad() is tested and not fail().
    if (In.bad()) {
        throw TextError(Name, 0, "read error");
    }
    // Cut to the bytes really read. A stream over the limit still leaves MaxLevelTextBytes + 1 of
    // them, which the other overload refuses as too long.
    text.resize(static_cast<std::size_t>(In.gcount()));
    ReadLevelText(std::string_view(text), Name, Out);
}

void ReadLevelTextFile(const std::string& Path, CLines& Out) {
    // Cleared before the file is opened, so a failed read leaves no earlier level in Out.
    Out.Clear();
    const pellory::WholeFile file =
        pellory::ReadWholeFile(Path, MaxLevelTextBytes, pellory::FileKinds::RegularOnly);
    if (file.NotRegular) {
        throw TextError(Path, 0, "cannot read it: it is " + file.Kind + ", not a regular file");
    }
    if (file.Error != 0) {
        throw TextError(Path, 0, "cannot read it: " + pellory::ErrnoInWords(file.Error));
    }
    // The view borrows the file's bytes without a copy; file lives until the call returns.
    ReadLevelText(
        std::string_view(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()), Path,
        Out);
}

LoadedMap LoadMapFile(const std::string& Path, CLines& Out) {
    Out.Clear();
    // The size in bytes of a map with every line in use.
    const std::size_t limit = static_cast<std::size_t>(CLines::LineCapacity) * CLines::RecordSize;
    const pellory::WholeFile file =
        pellory::ReadWholeFile(Path, limit, pellory::FileKinds::RegularOnly);
    if (file.NotRegular) {
        throw std::runtime_error(Path + ": cannot read it: it is " + file.Kind +
                                 ", not a regular file");
    }
    if (file.Error == EISDIR) {
        throw std::runtime_error(Path + ": cannot read it: it is a folder, not a map");
    }
    if (file.Error != 0) {
        throw std::runtime_error(Path + ": cannot read it: " + pellory::ErrnoInWords(file.Error));
    }
    LoadedMap r;
    r.Bytes = file.Bytes.size();
    // Too many records is not an error to the caller: the lines that were loaded stay in Out and
    // TooMany reports the rest.
    try {
        Out.LoadFromBytes(file.Bytes);
    } catch (const CRangeError&) {
        // The loader keeps the 2001 lines before the extra record.
        r.TooMany = true;
    }
    // Set when bytes are left over that do not fill a record, as with three records and one byte
    // more. An empty file is not cut short, and TooMany takes precedence over this flag.
    r.CutShort = !r.TooMany && r.Bytes % CLines::RecordSize != 0;
    return r;
}

void WriteLevelText(CLines& Lines, std::ostream& Out) {
    // Each heading line starts with '#', so ReadLevelText skips it when the text is read back.
    Out << "# Pellory level: one line segment a record, in map order (the order matters:\n"
           "# lines 179 and 180 are the moving platforms; walls link to later floors).\n"
           "#     x1     y1     x2     y2  tileX  tileY tile\n";
    for (int32_t i = 0; i < Lines.LineCount; ++i) {
        const CLine* L = Lines.GetLine(i);
        char buffer[128];
        const auto name = TileName(L->TileIndex);
        const std::string tile = name ? std::string(*name) : std::to_string(L->TileIndex);
        // The number after '#' is the record's position, there for the human reader and dropped as
        // a comment on reading. Six numbers of up to 11 characters, a tile written as a number and
        // the position come to under 100 characters, within the buffer.
        std::snprintf(buffer, sizeof buffer, "%8d %6d %6d %6d %6d %6d %-4s # %d\n",
                      static_cast<int>(L->X1), static_cast<int>(L->Y1), static_cast<int>(L->X2),
                      static_cast<int>(L->Y2), static_cast<int>(L->TileX),
                      static_cast<int>(L->TileY), tile.c_str(), static_cast<int>(i));
        Out << buffer;
    }
}

} // namespace pmap
