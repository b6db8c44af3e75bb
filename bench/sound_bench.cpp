// SPDX-License-Identifier: GPL-3.0-or-later
// What the sounds cost.
//
// BM_MixOneSecond/N: the processor time of mixing one second of sound with N
// effects playing at once (looped, so they play all through), as the game's
// mixer does it: SDL_mixer on SDL's disk driver writing to /dev/null with no
// delay, so the mixing thread runs flat out; the benchmark's own thread only
// waits. Process CPU time is measured, which is the mixing thread's. N = 0 is
// the cost of the device's thread mixing silence.
//
// BM_Frame_ShippedLevel and BM_Frame_ShippedLevel_WithSound: the game's frame
// on the shipped level without and with the sound listening to its events,
// its device open and taking samples in real time (the disk driver into
// /dev/null at its own pace).
#include "game_harness.h"
#include "game_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

std::atomic<long> mixedSamples{0};

void CountMixed(void*, Uint8*, int Bytes) {
    mixedSamples.fetch_add(Bytes / 2);
    mixedSamples.notify_all();
}

void BM_MixOneSecond(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const int playing = static_cast<int>(state.range(0));
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 ||
        Mix_OpenAudioDevice(pellory::sound::SampleRate, AUDIO_S16SYS, 1, 512, nullptr, 0) != 0) {
        state.SkipWithError("no audio device");
        return;
    }
    Mix_AllocateChannels(8);
    std::vector<Mix_Chunk*> chunks;
    // The four longest effects, each looped: four voices busy all the time.
    const pellory::sound::Effect longest[] = {
        pellory::sound::Effect::Exit, pellory::sound::Effect::FellOut,
        pellory::sound::Effect::Checkpoint, pellory::sound::Effect::Burst};
    for (int i = 0; i < playing; ++i) {
        const auto wave = pellory::sound::EffectWave(longest[i % 4]);
        chunks.push_back(
            Mix_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), static_cast<int>(wave.size())), 1));
        Mix_PlayChannel(-1, chunks.back(), -1);
    }
    Mix_SetPostMix(CountMixed, nullptr);
    for (auto _ : state) {
        const long until = mixedSamples.load() + pellory::sound::SampleRate;
        for (long now = mixedSamples.load(); now < until; now = mixedSamples.load()) {
            mixedSamples.wait(now);
        }
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : chunks) {
        Mix_FreeChunk(c);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    state.counters["voices"] = playing;
}
BENCHMARK(BM_MixOneSecond)
    ->Arg(0)
    ->Arg(4)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// The game on the shipped level in a scratch directory, run on past the
/// landing so the frames timed are the ordinary standing ones.
void Frame(benchmark::State& state, bool withSound) {
    // A device that takes its samples at their own pace, as a sound card
    // does: the disk driver into /dev/null with its real-time delay.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    unsetenv("SDL_DISKAUDIODELAY");
    harness::TScratchDir dir("bench-sound");
    std::filesystem::copy_file(PELLORY_LEVEL_MAP, "123.map");
    std::optional<Games::TGameSound> sound;
    if (withSound) {
        sound.emplace("", false);
        Games::GameSound = &*sound;
        sound->Start();
    }
    // The same items in both: a generator that is never seeded from the clock.
    struct Fixed : Games::TLinearRandom {
        Fixed() : TLinearRandom(2026) {}
        void Randomize() override {}
    } random;
    harness::TGameSession game(&random);
    Games::TForm1& form = game.Form();
    for (int i = 0; i < 60; ++i) {
        form.DrawFrame(16);
    }
    for (auto _ : state) {
        form.DrawFrame(16);
        benchmark::DoNotOptimize(form.DXDraw.Surface().Pixels());
        benchmark::ClobberMemory();
    }
    Games::GameSound = nullptr;
}
void BM_Frame_ShippedLevel(benchmark::State& state) {
    Frame(state, false);
}
void BM_Frame_ShippedLevel_WithSound(benchmark::State& state) {
    Frame(state, true);
}
BENCHMARK(BM_Frame_ShippedLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_ShippedLevel_WithSound)->Unit(benchmark::kMicrosecond);

class SoundReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration || r.aggregate_name == "median") {
                // In the benchmark's own unit (ms for the mix, µs for frames).
                cpu_[r.run_name.function_name +
                     (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto has = [&](const char* n) { return cpu_.count(n) != 0; };
        if (has("BM_MixOneSecond/4")) {
            std::printf(
                "mixing one second, four effects at once: %.3f ms of CPU (goal: at most 2)\n",
                cpu_["BM_MixOneSecond/4"]);
        }
        if (has("BM_Frame_ShippedLevel") && has("BM_Frame_ShippedLevel_WithSound")) {
            std::printf("frame with sound / without (CPU time) = %.3f (goal: at most 1.02)\n",
                        cpu_["BM_Frame_ShippedLevel_WithSound"] / cpu_["BM_Frame_ShippedLevel"]);
        }
    }

private:
    std::map<std::string, double> cpu_;
};

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    SoundReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
