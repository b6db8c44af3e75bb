// SPDX-License-Identifier: GPL-3.0-or-later
// The journey's screens against the game's frame, measured in the same run:
//  - the plain game's frame on the shipped level, as it starts (the cost a
//    frame has today);
//  - the chooser's frame, the results screen's frame and a frame of the
//    journey's first level while it is played;
//  - the finishability check of each shipped journey level (the reach
//    search from the start and from every checkpoint).
//
// Build in Release and run build/<dir>/bench/bench_journey. The levels are
// read from ../pellory/ beside the executable's folder.
#include "finishable.h"
#include "game_harness.h"
#include "games.h"
#include "journey_game.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path BuildPellory() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pellory";
}

// The game made the way the program makes it, in a scratch folder, with its
// surface made; Journey picks the journey (its records in the scratch folder).
class Game {
public:
    explicit Game(bool Journey, std::optional<int> Level = {}) : dir_("bench-journey") {
        fs::copy_file(BuildPellory() / "123.map", dir_.Path() / "123.map",
                      fs::copy_options::overwrite_existing);
        Games::SetRandomSource(&random_);
        Games::JourneyMode = Journey;
        Games::JourneyFolder = (BuildPellory() / "journey").string();
        Games::JourneyProgressFile = (dir_.Path() / "progress.txt").string();
        Games::JourneyLevel = Level;
        app_ = std::make_unique<dx::TApplication>();
        app_->ErrorBox = [](const std::string& m) {
            std::fprintf(stderr, "pellory: %s\n", m.c_str());
            std::exit(1);
        };
        app_->CreateForm<Games::TForm1>(&Games::Form1);
        Games::Form1->DXDraw.Initialize();
    }
    ~Game() {
        app_.reset();
        Games::ResetModuleState();
        Games::SetRandomSource(nullptr);
    }
    Games::TForm1& Form() { return *Games::Form1; }

private:
    harness::TScratchDir dir_;
    Games::TLinearRandom random_{2024};
    std::unique_ptr<dx::TApplication> app_;
};

void TimeFrames(benchmark::State& state, Games::TForm1& form) {
    for (auto _ : state) {
        form.DrawFrame(16);
        benchmark::DoNotOptimize(form.DXDraw.Surface().Pixels());
        benchmark::ClobberMemory();
    }
}

void BM_Frame_PlainShippedLevel(benchmark::State& state) {
    Game game(false);
    for (int i = 0; i < 60; ++i) {
        game.Form().DrawFrame(16); // landed, the first dead sprites freed
    }
    TimeFrames(state, game.Form());
}
BENCHMARK(BM_Frame_PlainShippedLevel)->Unit(benchmark::kMicrosecond);

void BM_Frame_Chooser(benchmark::State& state) {
    Game game(true);
    game.Form().DrawFrame(16);
    if (game.Form().Journey->Screen != Games::TJourney::TScreen::Chooser) {
        state.SkipWithError("the journey did not open on its chooser");
        return;
    }
    TimeFrames(state, game.Form());
}
BENCHMARK(BM_Frame_Chooser)->Unit(benchmark::kMicrosecond);

// The first level played through to the flag by its route, then the results.
void BM_Frame_Results(benchmark::State& state) {
    const auto level = journey::ReadJourneyLevel(BuildPellory() / "journey" / "01-meadow.map");
    if (!level.Level) {
        state.SkipWithError(level.Error.c_str());
        return;
    }
    Games::ReplayKeys = journey::CheckFinishable(level.MapBytes, *level.Level).Route;
    Game game(true, 1);
    Games::TJourney& j = *game.Form().Journey;
    for (int i = 0; i < 20000 && j.Screen != Games::TJourney::TScreen::Results; ++i) {
        game.Form().DrawFrame(16);
    }
    if (j.Screen != Games::TJourney::TScreen::Results) {
        state.SkipWithError("the route did not reach the flag");
        return;
    }
    j.FinishSaving();
    for (int i = 0; i < 30; ++i) {
        game.Form().DrawFrame(16); // the par has come in
    }
    TimeFrames(state, game.Form());
}
BENCHMARK(BM_Frame_Results)->Unit(benchmark::kMicrosecond);

void BM_Frame_JourneyLevel(benchmark::State& state) {
    Game game(true, 1);
    for (int i = 0; i < 60; ++i) {
        game.Form().DrawFrame(16);
    }
    TimeFrames(state, game.Form());
}
BENCHMARK(BM_Frame_JourneyLevel)->Unit(benchmark::kMicrosecond);

// One level's check; registered for each shipped level in main.
void CheckFinishable(benchmark::State& state, const journey::JourneyEntry& level) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        const journey::FinishReport r = journey::CheckFinishable(level.MapBytes, *level.Level);
        frames = r.Frames;
        benchmark::DoNotOptimize(r.Par);
    }
    state.counters["frames_searched"] = static_cast<double>(frames);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    static const std::vector<journey::JourneyEntry> levels =
        journey::ListJourney(BuildPellory() / "journey");
    for (const journey::JourneyEntry& level : levels) {
        if (level.Level) {
            benchmark::RegisterBenchmark(("BM_CheckFinishable/" + level.Id).c_str(),
                                         CheckFinishable, level)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        }
    }
    return RunWithRatios(argc, argv,
                         {{"Chooser against the level's frame", "BM_Frame_Chooser",
                           "BM_Frame_PlainShippedLevel", 1, true},
                          {"Results against the level's frame", "BM_Frame_Results",
                           "BM_Frame_PlainShippedLevel", 1, true}});
}
