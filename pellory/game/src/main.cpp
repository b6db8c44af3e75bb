// SPDX-License-Identifier: GPL-3.0-or-later
// Pellory: the platformer's start. Everything else lives in pellory_game.
//
//     pellory                  plays 123.map from the working directory, or
//                              else the level installed with the game
//     pellory [--start X,Y] MAP  plays that map file (the walker at X,Y)
//     pellory --replay FILE MAP  plays the keys in FILE first, then the player
//     pellory --journey        the journey's chooser; --level N plays level N
//     pellory --mute ...       plays without sound
#include "game_sound.h"
#include "games.h"
#include "journey_progress.h"
#include "program_args.h"
#include "shipped_level.h"

#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#ifndef PELLORY_VERSION
#define PELLORY_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    // The arguments are read before the video system starts, so --help and
    // a usage error need no display.
    const Games::TProgramArgs args =
        Games::ParseProgramArgs(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    switch (args.Action) {
    case Games::TProgramArgs::TAction::Help:
        std::fputs(Games::ProgramUsage, stdout);
        return 0;
    case Games::TProgramArgs::TAction::Version:
        std::printf("pellory %s\n", PELLORY_VERSION);
        return 0;
    case Games::TProgramArgs::TAction::UsageError:
        std::fprintf(stderr, "pellory: %s\n%s", args.Error.c_str(), Games::ProgramUsage);
        return 2;
    case Games::TProgramArgs::TAction::Play:
        break;
    }
    Games::MapPath = args.Map ? *args.Map : pellory::DefaultMapToPlay(pellory::ProgramDirectory());
    Games::WalkerStart = args.Start;
    if (args.Journey) {
        Games::JourneyMode = true;
        Games::JourneyLevel = args.Level;
        const auto folder = pellory::FindShippedJourney(pellory::ProgramDirectory());
        Games::JourneyFolder = folder ? folder->string() : std::string("journey");
        Games::JourneyProgressFile = journey::ProgressPath().string();
        if (Games::JourneyProgressFile.empty()) {
            std::fprintf(stderr, "pellory: no home folder: the journey's records are not kept\n");
        }
    }
    if (args.Replay) {
        // Read in full before the window, so a bad file is an error here.
        Games::TReplayFile replay = Games::ReadReplayFile(*args.Replay);
        if (!replay.Error.empty()) {
            std::fprintf(stderr, "pellory: cannot replay %s\n", replay.Error.c_str());
            return 2;
        }
        Games::ReplayKeys = std::move(replay.Keys);
    }
    try {
        dx::TApplication Application;
        // Before the window, so that its first frame can already be heard;
        // closed before the application ends SDL.
        Games::TGameSound sound(Games::SoundSettingsPath(), args.Mute);
        Games::GameSound = &sound;
        sound.Start();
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
