// SPDX-License-Identifier: GPL-3.0-or-later
// Pellory: the platformer's start. Everything else lives in pellory_game.
//
//     pellory          plays 123.map from the working directory
//     pellory MAP      plays that map file
#include "games.h"

#include <cstdio>
#include <cstring>
#include <exception>

#ifndef PELLORY_VERSION
#define PELLORY_VERSION "unknown"
#endif

namespace {

constexpr const char* Usage = "Usage: pellory [MAP]\n"
                              "Plays the level in the map file MAP (default: 123.map in the\n"
                              "working directory).\n"
                              "\n"
                              "  -h, --help     show this help and exit\n"
                              "  -v, --version  show the version and exit\n";

} // namespace

int main(int argc, char** argv) {
    // The arguments are read before the video system starts, so --help and
    // a usage error need no display.
    bool endOfOptions = false;
    const char* map = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!endOfOptions && std::strcmp(arg, "--") == 0) {
            endOfOptions = true;
        } else if (!endOfOptions &&
                   (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0)) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (!endOfOptions &&
                   (std::strcmp(arg, "-v") == 0 || std::strcmp(arg, "--version") == 0)) {
            std::printf("pellory %s\n", PELLORY_VERSION);
            return 0;
        } else if (!endOfOptions && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "pellory: unknown option '%s'\n%s", arg, Usage);
            return 2;
        } else if (map == nullptr) {
            map = arg;
        } else {
            std::fprintf(stderr, "pellory: only one map can be played\n%s", Usage);
            return 2;
        }
    }
    if (map != nullptr) {
        Games::MapPath = map;
    }
    try {
        dx::TApplication Application;
        Application.Title = "Pellory";
        Application.CreateForm<Games::TForm1>(&Games::Form1);
        Application.Run();
    } catch (const std::exception& e) {
        // Only the start of the video system can fail outside the error box.
        std::fprintf(stderr, "Pellory: %s\n", e.what());
        return 1;
    }
    return 0;
}
