// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_args.h"
#include "whole_file.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Games {

// Turns the command line into one result that tells the program what to do, and loads a file of
// recorded keys for it. Arguments are read once from left to right, with small parsers for numbers
// and points, and the rules about which options go together are checked after the last one.
// Failures are returned rather than thrown or printed: a refused command line comes back as a
// usage error with its message, a bad key file as a result whose Error is filled. The caller must
// look at Action, or at Error, before using the other fields.
const char* const ProgramUsage =
    "Usage: pellory [--start X,Y] [--replay FILE] [--mute] [MAP]\n"
    "       pellory --journey [--level N [--replay FILE]] [--mute]\n"
    "Plays the level in the map file MAP (default: 123.map in the working\n"
    "directory, else the level installed with the game), or the journey: the\n"
    "game's levels one after another, each with an exit, fruit and checkpoints.\n"
    "\n"
    "  --start X,Y    start the walker at level point X,Y (its foot, in pixels,\n"
    "                 before the first frame); it falls from there, so to stand\n"
    "                 on a floor give a point above the floor's line (Y less\n"
    "                 than the floor's y at X): on the line it falls through\n"
    "  --replay FILE  play the keys in FILE from the first frame, then hand over\n"
    "                 to the player (one byte a frame: 1 left, 2 right, 4 jump)\n"
    "  --journey      open the journey's level chooser; records are kept in\n"
    "                 $XDG_DATA_HOME/pellory/progress.txt\n"
    "  --level N      with --journey: play its level N at once\n"
    "  --mute         play without sound this time (M mutes and unmutes in play)\n"
    "  -h, --help     show this help and exit\n"
    "  -v, --version  show the version and exit\n";

namespace {

/// One whole decimal number filling Text, within int32.
std::optional<std::int32_t> ParseCoordinate(std::string_view Text) {
    // std::from_chars takes a minus sign but no plus, so one plus is dropped here: "+12" gives 12.
    // Without the check for a minus after it, "+-5" would pass as -5.
    if (!Text.empty() && Text.front() == '+') {
        Text.remove_prefix(1);
        if (!Text.empty() && Text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const char* end = Text.data() + Text.size();
    const auto [ptr, ec] = std::from_chars(Text.data(), end, value);
    // An empty text, a lone "+", a number outside int32 and trailing characters all end here: for
    // "12x" the parse stops at the x, so ptr is not end.
    if (Text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<TPoint> ParsePoint(std::string_view Text) {
    // Splitting at the first comma is enough: "1,2,3" leaves "2,3" for y, which is refused because
    // its parse stops at the comma.
    const std::size_t comma = Text.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> x = ParseCoordinate(Text.substr(0, comma));
    const std::optional<std::int32_t> y = ParseCoordinate(Text.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return TPoint{*x, *y};
}

// Starts from a fresh result, so nothing gathered from earlier arguments goes along with the
// error.
TProgramArgs Refuse(std::string Why) {
    TProgramArgs r;
    r.Action = TProgramArgs::TAction::UsageError;
    r.Error = std::move(Why);
    return r;
}

} // namespace

// Expects the arguments without the program's name. The first help, version or faulty argument
// ends the reading, so "--help --bogus" shows the help while "--bogus --help" is an error. A
// repeated option that takes a value keeps the last one.
TProgramArgs ParseProgramArgs(const std::vector<std::string>& Args) {
    TProgramArgs r;
    bool endOfOptions = false;
    for (std::size_t i = 0; i < Args.size(); ++i) {
        const std::string& arg = Args[i];
        // A lone "-" and an empty argument count as map names, as does whatever follows "--", so a
        // map whose name starts with a dash can still be given.
        const bool option = !endOfOptions && arg.size() > 1 && arg[0] == '-';
        if (option && arg == "--") {
            endOfOptions = true;
        } else if (option && (arg == "-h" || arg == "--help")) {
            r.Action = TProgramArgs::TAction::Help;
            return r;
        } else if (option && (arg == "-v" || arg == "--version")) {
            r.Action = TProgramArgs::TAction::Version;
            return r;
        } else if (option && (arg == "--start" || arg.starts_with("--start="))) {
            std::string value;
            if (arg == "--start") {
                if (i + 1 == Args.size()) {
                    return Refuse("option '--start' needs a value X,Y");
                }
                // The next argument is taken whatever it looks like, which lets "--start -5,10"
                // work; it also means "--start --mute" fails as a bad point.
                value = Args[++i];
            } else {
                value = arg.substr(8);
            }
            r.Start = ParsePoint(value);
            if (!r.Start) {
                return Refuse("--start wants two whole numbers X,Y from -2147483648 to "
                              "2147483647, not '" +
                              value + "'");
            }
        } else if (option && arg == "--mute") {
            r.Mute = true;
        } else if (option && (arg == "--replay" || arg.starts_with("--replay="))) {
            if (arg == "--replay") {
                if (i + 1 == Args.size()) {
                    return Refuse("option '--replay' needs a file");
                }
                r.Replay = Args[++i];
            } else {
                r.Replay = arg.substr(9);
            }
            // Catches both "--replay=" and an empty argument after "--replay".
            if (r.Replay->empty()) {
                return Refuse("option '--replay' needs a file");
            }
        } else if (option && arg == "--journey") {
            r.Journey = true;
        } else if (option && (arg == "--level" || arg.starts_with("--level="))) {
            std::string value;
            if (arg == "--level") {
                if (i + 1 == Args.size()) {
                    return Refuse("option '--level' needs a number");
                }
                value = Args[++i];
            } else {
                value = arg.substr(8);
            }
            const std::optional<std::int32_t> n = ParseCoordinate(value);
            if (!n || *n < 1 || *n > 99) {
                return Refuse("--level wants a level number from 1 to 99, not '" + value + "'");
            }
            r.Level = *n;
        } else if (option) {
            return Refuse("unknown option '" + arg + "'");
        } else if (!r.Map) {
            r.Map = arg;
        } else {
            return Refuse("only one map can be played ('" + *r.Map + "' and '" + arg + "')");
        }
    }
    // These checks wait until the loop is done so that the order of options does not matter:
    // "--level 3 --journey" is as good as the reverse.
    if (r.Journey && (r.Map || r.Start)) {
        return Refuse("--journey plays the journey's own levels: it takes no map and no --start");
    }
    if (r.Level && !r.Journey) {
        return Refuse("--level needs --journey");
    }
    if (r.Journey && r.Replay && !r.Level) {
        return Refuse("--replay in the journey needs --level N: the level the keys are for");
    }
    return r;
}

TReplayFile ReadReplayFile(const std::string& Path) {
    TReplayFile r;
    // Returns a copy of r with no keys and the path in front of the reason, so each failure below
    // has the same shape.
    const auto fail = [&](const std::string& Why) {
        r.Keys.clear();
        r.Error = Path + ": " + Why;
        return r;
    };
    // A named pipe or a device is refused before anything is read from it,
    // and no more than one byte past the limit is ever read.
    pellory::WholeFile file =
        pellory::ReadWholeFile(Path, MaxReplayBytes, pellory::FileKinds::RegularOnly);
    if (file.NotRegular) {
        return fail("it is " + file.Kind + ", not a regular file");
    }
    if (file.Error != 0) {
        return fail(pellory::ErrnoInWords(file.Error));
    }
    std::vector<std::uint8_t> bytes = std::move(file.Bytes);
    const std::size_t got = bytes.size();
    // A file of exactly MaxReplayBytes is accepted; the one extra byte the reader may fetch is
    // what shows that a file is too long.
    if (got > MaxReplayBytes) {
        return fail("more than " + std::to_string(MaxReplayBytes) + " bytes (one byte a frame)");
    }
    pellory::DecodedFrameKeys decoded = pellory::DecodeFrameKeys(bytes);
    if (decoded.BadByte) {
        // The position counts from 0, and the bytes must outlive the decoding because the
        // offending value is read back from them for the message.
        const std::size_t i = *decoded.BadByte;
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", bytes[i]);
        return fail("byte " + std::to_string(i) + " is " + hex + ", not keys (" +
                    pellory::FrameKeysByteMeaning + ")");
    }
    // Error stays empty on this path, which is how main tells success from failure.
    r.Keys = std::move(decoded.Keys);
    return r;
}

} // namespace Games
