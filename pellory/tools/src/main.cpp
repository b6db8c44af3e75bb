// SPDX-License-Identifier: GPL-3.0-or-later
// pellory-map: builds the game's binary map from its text form, writes a map
// back as text, checks a map, and draws a picture of one.
#include "map_maker.h"
#include "map_tool.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1; // bad input, problems found, file errors
constexpr int ExitUsage = 2;

int Usage() {
    std::cerr << "usage: pellory-map build <text> <map>   text form -> binary map\n"
                 "       pellory-map dump <map>           binary map -> text form on stdout\n"
                 "       pellory-map check <map>          counts and problems; fails on problems\n"
                 "       pellory-map new <map>            a new small level that plays\n"
                 "       pellory-map render <map> <out.ppm> [--art <dir>] [--no-lines]\n"
                 "                                        picture of the level\n";
    return ExitUsage;
}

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
    std::cout.flush();
    return std::cout ? ExitOk : ExitFailed;
}

int Check(const std::string& Map) {
    const pmap::CheckReport r = pmap::CheckMapFile(Map);
    std::cout << "lines: " << r.Lines << "\nwalls: " << r.Walls << "\nfloors: " << r.Floors
              << "\nzero-length lines: " << r.ZeroLength << "\n";
    if (r.Problems.empty()) {
        std::cout << "problems: none\n";
        return ExitOk;
    }
    std::cout << "problems: " << r.Problems.size() << "\n";
    for (const pmap::Problem& p : r.Problems) {
        std::cout << "  " << p.Text << "\n";
    }
    return ExitFailed;
}

int New(const std::string& Map) {
    CLines lines;
    lines.LoadFromBytes(pmap::RecordBytes(pmap::StarterLevel()));
    lines.SaveToFile(Map);
    std::cout << Map << ": " << lines.LineCount << " lines\n";
    return ExitOk;
}

int Render(const std::vector<std::string>& Args) {
    if (Args.size() < 2) {
        return Usage();
    }
    std::string art;
    bool drawLines = true;
    for (std::size_t i = 2; i < Args.size(); ++i) {
        if (Args[i] == "--art" && i + 1 < Args.size()) {
            art = Args[++i];
        } else if (Args[i] == "--no-lines") {
            drawLines = false;
        } else {
            return Usage();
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

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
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
        if (command == "new" && args.size() == 1) {
            return New(args[0]);
        }
        if (command == "render") {
            return Render(args);
        }
        return Usage();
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
