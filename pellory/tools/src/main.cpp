// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-map: builds the game's binary map from its text form, writes a map
// back as text, checks a map, and draws a picture of one.
#include "bounded_file.h"
#include "finishable.h"
#include "journey_level.h"
#include "journey_progress.h"
#include "map_maker.h"
#include "map_tool.h"
#include "reach.h"
#include "why_not.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// These values become the process's exit code, since main returns what the command function
// returns. Commands differ in how they use them: a map that cannot be loaded ends check or dump
// with 1, but ends a reach search with 2, where 1 stands for a floor not reached.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1; // bad input, problems found, file errors
constexpr int ExitUsage = 2;

#ifndef PELLORY_VERSION
// Must be a string literal when the build defines it: main joins it to the neighbouring literals
// at compile time, so a bare number or a variable would not compile there.
#define PELLORY_VERSION "unknown"
#endif

// The stream is a parameter because the text has two uses: asked for with --help it goes to stdout
// and the exit code is 0, while after a usage error it goes to stderr.
void PrintUsage(std::ostream& Out) {
    Out << "usage: pellory-map build <text> <map>   text form -> binary map\n"
           "       pellory-map dump <map>           binary map -> text form on stdout\n"
           "       pellory-map check <map>          counts and problems; fails on problems\n"
           "                                        (with a journey description beside the\n"
           "                                        map, also whether the level can be\n"
           "                                        finished, and its par)\n"
           "       pellory-map level <map>          the journey description beside the map\n"
           "       pellory-map new <map>            a new small level that plays\n"
           "       pellory-map render <map> <out.ppm> [--art <dir>] [--no-lines]\n"
           "                                        picture of the level\n"
           "       pellory-map reach <map> [--from X,Y] [--why LINE] [--route-to-exit FILE]\n"
           "                                        floors the search does not reach, falls\n"
           "                                        out of the level; fails when a floor is\n"
           "                                        not reached; --why LINE says why that\n"
           "                                        floor is not (the best jump tried, and a\n"
           "                                        change that makes it reached);\n"
           "                                        --route-to-exit writes the keys from the\n"
           "                                        description's start to its flag as a\n"
           "                                        replay file\n"
           "       pellory-map --help | --version\n";
}

/// A usage error: why (if known), then the usage, on stderr.
int Usage(const std::string& Why = "") {
    // Returns the exit code as well as printing, so a caller can refuse a command line with a
    // single return statement.
    if (!Why.empty()) {
        std::cerr << "pellory-map: " << Why << "\n";
    }
    PrintUsage(std::cerr);
    return ExitUsage;
}

/// Why a command line that matched no command was refused.
std::string Refusal(const std::vector<std::string>& Words) {
    // The first word that looks like an option is blamed before the words as a whole. A lone "-"
    // does not count as one, hence the size test. Without an option the words are quoted one by
    // one: build and a.txt give "no command takes the arguments 'build' 'a.txt'".
    for (const std::string& w : Words) {
        if (w.size() > 1 && w[0] == '-') {
            return "unknown option '" + w + "'";
        }
    }
    std::string line;
    for (const std::string& w : Words) {
        line += (line.empty() ? "'" : " '") + w + "'";
    }
    return "no command takes the arguments " + line;
}

// The text is read completely before the map is written. A fault in it throws TextError out of
// this function, so SaveToFile is not reached and main reports the file and line.
int Build(const std::string& Text, const std::string& Map) {
    CLines lines;
    pmap::ReadLevelTextFile(Text, lines);
    lines.SaveToFile(Map);
    std::cout << Map << ": " << lines.LineCount << " lines\n";
    return ExitOk;
}

int Dump(const std::string& Map) {
    CLines lines;
    lines.LoadFromFile(Map);
    pmap::WriteLevelText(lines, std::cout);
    // The flush comes before the stream is tested because buffered output may fail only when it is
    // really written, for example on a full disk. Without it a cut-off dump could still exit with
    // 0.
    std::cout.flush();
    return std::cout ? ExitOk : ExitFailed;
}

// With the error_code overload a failing lookup gives false instead of throwing, so Check then
// goes on as for a map that has no description.
bool HasDescription(const std::string& Map) {
    std::error_code ec;
    return std::filesystem::exists(journey::DescriptionPathFor(Map), ec);
}

// The journey's part of the check: the description read and every spot
// proven reachable. Problems are added to Out.
void CheckJourney(const std::string& Map, std::vector<std::string>& Out) {
    // Level is empty when the description could not be used, so it is tested before anything is
    // taken from it. The error text then counts as one more problem, which makes the whole check
    // fail.
    const journey::JourneyEntry e = journey::ReadJourneyLevel(Map);
    if (!e.Level) {
        Out.push_back(e.Error);
        return;
    }
    const journey::FinishReport f =
        journey::CheckFinishable(e.MapBytes, *e.Level, e.Description.string());
    std::cout << "journey level: " << e.Level->Name << "\n";
    // A par is printed only when a route to the exit was found; otherwise the output has just the
    // level's name and the problems.
    if (f.ExitReached) {
        std::cout << "par: " << f.Par << " frames (" << journey::FramesAsTime(f.Par) << ")\n";
    }
    Out.insert(Out.end(), f.Problems.begin(), f.Problems.end());
}

// Gathers the sentences of the map check and, if there is a description, of the journey check in
// one list, and the exit code depends on that list alone. Problem::Rejects is not consulted, so a
// level that plays but shows a tile wrong also exits with 1.
int Check(const std::string& Map) {
    const pmap::CheckReport r = pmap::CheckMapFile(Map);
    std::cout << "lines: " << r.Lines << "\nwalls: " << r.Walls << "\nfloors: " << r.Floors
              << "\nzero-length lines: " << r.ZeroLength << "\n";
    std::vector<std::string> problems;
    for (const pmap::Problem& p : r.Problems) {
        problems.push_back(p.Text);
    }
    // Runs even when the map check has already found problems, so one run reports both kinds.
    if (HasDescription(Map)) {
        CheckJourney(Map, problems);
    }
    if (problems.empty()) {
        std::cout << "problems: none\n";
        return ExitOk;
    }
    std::cout << "problems: " << problems.size() << "\n";
    for (const std::string& p : problems) {
        std::cout << "  " << p << "\n";
    }
    return ExitFailed;
}

int Level(const std::string& Map) {
    const journey::JourneyEntry e = journey::ReadJourneyLevel(Map);
    if (!e.Level) {
        std::cerr << "pellory-map: " << e.Error << "\n";
        return ExitFailed;
    }
    // The same X,Y form that ParsePoint reads, so a printed spot can be given to reach as its
    // --from value.
    const auto point = [](const journey::Spot& S) {
        return std::to_string(S.X) + "," + std::to_string(S.Y);
    };
    std::cout << "name " << e.Level->Name << "\nstart " << point(e.Level->Start) << "\nexit "
              << point(e.Level->Exit) << "\n";
    for (const journey::Spot& f : e.Level->Fruit) {
        std::cout << "fruit " << point(f) << "\n";
    }
    for (const journey::Spot& c : e.Level->Checkpoints) {
        std::cout << "checkpoint " << point(c) << "\n";
    }
    std::cout.flush();
    return std::cout ? ExitOk : ExitFailed;
}

// Writes the route from the description's start to its flag as a replay
// file: one byte a frame.
int RouteToExit(const std::string& Map, const std::string& File) {
    const journey::JourneyEntry e = journey::ReadJourneyLevel(Map);
    if (!e.Level) {
        std::cerr << "pellory-map: " << e.Error << "\n";
        return ExitFailed;
    }
    // Runs the same finish check as the check command, but only ExitReached decides here: other
    // problems in the report are neither printed nor a reason to stop.
    const journey::FinishReport f =
        journey::CheckFinishable(e.MapBytes, *e.Level, e.Description.string());
    if (!f.ExitReached) {
        std::cerr << "pellory-map: " << Map << ": no route to the exit was found\n";
        return ExitFailed;
    }
    // Reached only once a route exists, so a failed search leaves the output file as it was.
    journey::WriteFileAtomically(File, pellory::EncodeFrameKeys(f.Route));
    std::cout << File << ": " << f.Route.size() << " frames to the exit ("
              << journey::FramesAsTime(f.Par) << ")\n";
    return ExitOk;
}

int New(const std::string& Map) {
    CLines lines;
    // The starter level comes as records. Encoding them and loading the bytes gives a CLines,
    // which can then be saved and counted as in Build.
    lines.LoadFromBytes(EncodeMapRecords(pmap::StarterLevel()));
    lines.SaveToFile(Map);
    std::cout << Map << ": " << lines.LineCount << " lines\n";
    return ExitOk;
}

int Render(const std::vector<std::string>& Args) {
    if (Args.size() < 2) {
        return Usage("render needs a map and a picture file to write");
    }
    std::string art;
    bool drawLines = true;
    // Words 0 and 1 are the map and the picture, so options start at 2. An --art that is the last
    // word fails the i + 1 test and falls through to the final branch, which asks for a directory
    // instead of calling the option unknown.
    for (std::size_t i = 2; i < Args.size(); ++i) {
        if (Args[i] == "--art" && i + 1 < Args.size()) {
            art = Args[++i];
        } else if (Args[i] == "--no-lines") {
            drawLines = false;
        } else {
            return Usage(Args[i] == "--art" ? "option '--art' needs a directory"
                                            : Refusal({"render", Args[i]}));
        }
    }
    CLines lines;
    lines.LoadFromFile(Args[0]);
    pmap::TileArt tiles;
    pmap::RenderOptions options;
    if (!art.empty()) {
        tiles = pmap::LoadTileArt(art);
        options.Art = &tiles;
    }
    options.DrawLines = drawLines || art.empty();
    const pmap::Image img = pmap::RenderLevel(lines, options);
    pmap::WritePpm(img, Args[1]);
    std::cout << Args[1] << ": " << img.Width << " x " << img.Height << "\n";
    return ExitOk;
}

// "X,Y" as two whole int32 numbers, or nothing.
std::optional<reach::Point> ParsePoint(const std::string& Text) {
    // Splits at the first comma only. "12,-5" gives 12 and -5, while "1,2,3" leaves "2,3" as the
    // second part and is refused, because the number must use up its whole text.
    const std::size_t comma = Text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    auto number = [](const std::string& s) -> std::optional<int32_t> {
        int32_t v = 0;
        const char* end = s.data() + s.size();
        // from_chars skips no leading blanks and takes no plus sign, and it reports a value beyond
        // int32 through ec. Comparing p with end refuses trailing characters, as in "12x".
        const auto [p, ec] = std::from_chars(s.data(), end, v);
        if (s.empty() || ec != std::errc() || p != end) {
            return std::nullopt;
        }
        return v;
    };
    const auto x = number(Text.substr(0, comma));
    const auto y = number(Text.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return reach::Point{*x, *y};
}

// Exit 0 when the search reaches every floor, 1 when it does not reach one,
// 2 on a bad map or bad arguments.
int Reach(const std::vector<std::string>& Args) {
    if (Args.empty()) {
        return Usage("reach wants a map");
    }
    reach::Options options;
    std::optional<int32_t> why;
    std::optional<std::string> routeFile;
    // Each option that takes a value steps i past it. Given twice, the later one wins.
    for (std::size_t i = 1; i < Args.size(); ++i) {
        if (Args[i] == "--route-to-exit" && i + 1 < Args.size()) {
            routeFile = Args[++i];
        } else if (Args[i] == "--from" && i + 1 < Args.size()) {
            options.Start = ParsePoint(Args[++i]);
            if (!options.Start) {
                std::cerr << "pellory-map: --from wants X,Y (two whole numbers), not '" << Args[i]
                          << "'\n";
                return ExitUsage;
            }
        } else if (Args[i] == "--why" && i + 1 < Args.size()) {
            const std::string& text = Args[++i];
            int32_t line = -1;
            const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), line);
            // Only the form and the sign can be judged here; whether the map has such a line, and
            // whether it is a floor, is tested after loading.
            if (text.empty() || ec != std::errc() || p != text.data() + text.size() || line < 0) {
                std::cerr << "pellory-map: --why wants a line number, not '" << text << "'\n";
                return ExitUsage;
            }
            why = line;
        } else {
            return Usage(Refusal({"reach", Args[i]}));
        }
    }
    const std::string& map = Args[0];
    // Tested after the loop, so the clash with --from or --why is found in whatever order the
    // options were given. This branch returns before the map is loaded for a search.
    if (routeFile) {
        if (options.Start) {
            return Usage("--route-to-exit starts where the level's description says; "
                         "it takes no --from");
        }
        if (why) {
            return Usage("--route-to-exit writes a route; it takes no --why");
        }
        return RouteToExit(map, *routeFile);
    }
    CLines lines;
    // Caught here and not left to main, whose handlers end in ExitFailed: for a search that code
    // would read as a floor not reached.
    try {
        lines.LoadFromFile(map);
    } catch (const CRangeError&) {
        std::cerr << "pellory-map: " << map << ": more than " << CLines::LineCapacity
                  << " records\n";
        return ExitUsage;
    } catch (const CInOutError& e) {
        std::cerr << "pellory-map: " << map << ": " << e.what() << "\n";
        return ExitUsage;
    }
    // Serves two purposes: it is the input for Search and Explain, and its length shows whether
    // the file held whole records. Five lines give 140 bytes, so a file of 150 bytes does not
    // match and is refused. If stat fails, the length test is skipped.
    const std::vector<std::uint8_t> bytes = lines.SaveToBytes();
    struct stat st {};
    if (lines.LineCount == 0 ||
        (::stat(map.c_str(), &st) == 0 && static_cast<std::size_t>(st.st_size) != bytes.size())) {
        std::cerr << "pellory-map: " << map
                  << ": not a map (empty, or its length is not a whole number of 28-byte "
                     "records)\n";
        return ExitUsage;
    }
    // The range test must come first, both here and in the message below, because it keeps GetLine
    // from being asked for a line past the end.
    if (why && (*why >= lines.LineCount || !IsFloor(*lines.GetLine(*why)))) {
        std::cerr << "pellory-map: " << map << ": --why " << *why << ": "
                  << (*why >= lines.LineCount
                          ? "no such line (the map has " + std::to_string(lines.LineCount) + ")"
                          : std::string("not a floor (a wall or a point)"))
                  << "\n";
        return ExitUsage;
    }
    const reach::Result r = reach::Search(bytes, options);
    const std::vector<int32_t> out = reach::UnreachedFloors(lines, r);
    int32_t floors = 0;
    // Counts the floors for the summary, which prints the reached ones as a difference: with 120
    // floors and 3 in out it says "117 of 120".
    for (int32_t i = 0; i < lines.LineCount; ++i) {
        floors += IsFloor(*lines.GetLine(i)) ? 1 : 0;
    }
    for (const int32_t i : out) {
        const CLine& l = *lines.GetLine(i);
        std::cout << "line " << i << ": " << l.X1 << " " << l.Y1 << " " << l.X2 << " " << l.Y2
                  << "\n";
    }
    std::cout << "reach: " << floors - static_cast<int32_t>(out.size()) << " of " << floors
              << " floors reached by the search, " << out.size() << " not reached";
    // A search stopped by its frame limit may have missed floors that a longer one would reach, so
    // the summary says so beside the counts.
    if (r.Truncated) {
        std::cout << " (the search stopped at its limit of " << options.MaxFrames << " frames)";
    }
    std::cout << "\n";
    // The search is sound, not complete: say what it tried.
    const reach::Point start =
        options.Start.value_or(reach::Point{pellory::StartX, pellory::StartY});
    std::cout << "tried: " << r.Nodes << " landed states, " << r.Frames
              << " frames of walks, drops, jumps and platform rides from (" << start.X << ","
              << start.Y << ")\n";
    // Gets the result and options of the search above, so the explanation concerns that very run
    // and its start.
    if (why) {
        std::cout << "why line " << *why << ": " << reach::Explain(bytes, r, *why, options).Text
                  << "\n";
    }
    std::cout << "falls out of the level: " << r.Falls.size() << "\n";
    for (const reach::Fall& f : r.Falls) {
        std::cout << "  " << reach::Describe(f) << "\n";
    }
    // Falls and a truncated search are only reported; the exit code depends on unreached floors
    // alone.
    return out.empty() ? ExitOk : ExitFailed;
}

} // namespace

// Help and version are answered first, then the command name and its number of arguments select
// one function. A known command with the wrong count matches nothing and ends in Refusal, except
// render and reach, which check their own arguments. A handled exception leads to the ExitFailed
// at the end.
int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage("no command given");
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (args.empty() && (command == "-h" || command == "--help")) {
        PrintUsage(std::cout);
        return ExitOk;
    }
    if (args.empty() && (command == "-v" || command == "--version")) {
        std::cout << "pellory-map " PELLORY_VERSION "\n";
        return ExitOk;
    }
    if (command == "-h" || command == "--help" || command == "-v" || command == "--version") {
        return Usage("'" + command + "' takes no arguments");
    }
    try {
        if (command == "build" && args.size() == 2) {
            return Build(args[0], args[1]);
        }
        if (command == "dump" && args.size() == 1) {
            return Dump(args[0]);
        }
        if (command == "check" && args.size() == 1) {
            return Check(args[0]);
        }
        if (command == "level" && args.size() == 1) {
            return Level(args[0]);
        }
        if (command == "new" && args.size() == 1) {
            return New(args[0]);
        }
        if (command == "render") {
            return Render(args);
        }
        if (command == "reach") {
            return Reach(args);
        }
        // Starts at argv + 1, not at args, so that the message also quotes the command word.
        return Usage(Refusal(std::vector<std::string>(argv + 1, argv + argc)));
    } catch (const pmap::TextError& e) {
        std::cerr << "pellory-map: " << e.what() << "\n";
    } catch (const CInOutError& e) {
        // The engine's message carries no name; say which file it was.
        const std::string file = command == "build" ? args.back() : args.front();
        std::cerr << "pellory-map: " << file << ": " << e.what() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "pellory-map: " << e.what() << "\n";
    }
    return ExitFailed;
}
