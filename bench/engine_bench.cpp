// SPDX-License-Identifier: GPL-3.0-or-later
// Level engine: one tick of the player's move on a full 2001-line level, and
// loading a 2001-line map.
#include "engine.h"
#include "game_frame.h"
#include "game_setup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

/// 45 rows of 40 touching floors of 120 px with a 60 px wall at every eighth
/// joint, cut off at 2001 lines: about 4800 x 8800 px.
void AddGridLevel(CEngine& e) {
    for (int32_t row = 0; e.LineCount < CLines::LineCapacity; ++row) {
        const int32_t y = 200 + 200 * row;
        for (int32_t c = 0; c < 40 && e.LineCount < CLines::LineCapacity; ++c) {
            e.AddLine(CPoint{120 * c, y}, CPoint{120 * c + 120, y});
            if (c % 8 == 0 && c > 0 && e.LineCount < CLines::LineCapacity) {
                e.AddLine(CPoint{120 * c, y - 60}, CPoint{120 * c, y});
            }
        }
    }
}

/// 2001 short floors and walls packed into the view around the walker: every
/// line passes the view test and is measured.
void AddCrowdedLevel(CEngine& e) {
    for (int32_t i = 0; e.LineCount < CLines::LineCapacity; ++i) {
        const int32_t x = 40 + (i * 37) % 560;
        const int32_t y = 60 + (i * 53) % 400;
        if (i % 10 == 0) {
            e.AddLine(CPoint{x, y - 30}, CPoint{x, y});
        } else {
            e.AddLine(CPoint{x, y}, CPoint{x + 40, y + (i % 7) - 3});
        }
    }
}

std::unique_ptr<CEngine> GameEngine(void (*build)(CEngine&), int32_t x, int32_t y) {
    auto e = std::make_unique<CEngine>();
    build(*e);
    e->WalkerX = x;
    e->WalkerY = y;
    pellory::ConfigureEngine(*e);
    return e;
}

/// The player's move (pellory::StepFrame), then the keys for the next tick. The walker paces: 100
/// ticks right, 100 left, so that it walks, stops at walls and stays mid-level.
void RunTicks(benchmark::State& state, CEngine& e) {
    int32_t camX = 0;
    int32_t camY = 0;
    uint64_t tick = 0;
    for (auto _ : state) {
        pellory::StepFrame(e, camX, camY);
        const bool right = (tick++ / 100) % 2 == 0;
        pellory::HoldKeys(e, right ? pellory::RightKey : pellory::LeftKey);
        benchmark::DoNotOptimize(camX);
        benchmark::DoNotOptimize(e.WalkerX);
    }
    state.counters["walkerX"] = e.WalkerX;
    state.counters["onGround"] = e.OnGround;
}

void BM_TickGridLevel(benchmark::State& state) {
    auto e = GameEngine(AddGridLevel, 2460, 4500);
    int32_t camX = 0;
    int32_t camY = 0;
    for (int i = 0; i < 200; ++i) { // let it land
        pellory::StepFrame(*e, camX, camY);
    }
    RunTicks(state, *e);
}
BENCHMARK(BM_TickGridLevel);

void BM_TickAllLinesInView(benchmark::State& state) {
    auto e = GameEngine(AddCrowdedLevel, 320, 200);
    RunTicks(state, *e);
}
BENCHMARK(BM_TickAllLinesInView);

std::vector<uint8_t> FullMapBytes() {
    CEngine e;
    AddGridLevel(e);
    for (int32_t i = 0; i < e.LineCount; ++i) {
        CLine* L = e.GetLine(i);
        L->TileX = L->X1;
        L->TileY = L->Y1 - 16;
        L->TileIndex = i % 12;
    }
    return e.SaveToBytes();
}

void BM_LoadMapFromBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes = FullMapBytes();
    auto e = std::make_unique<CEngine>();
    for (auto _ : state) {
        e->LoadFromBytes(bytes);
        benchmark::DoNotOptimize(e->LineCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadMapFromBytes);

void BM_LoadMapFromFile(benchmark::State& state) {
    const std::vector<uint8_t> bytes = FullMapBytes();
    const std::string path = "/tmp/pellory-bench-" + std::to_string(::getpid()) + ".map";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    auto e = std::make_unique<CEngine>();
    for (auto _ : state) {
        e->LoadFromFile(path);
        benchmark::DoNotOptimize(e->LineCount);
    }
    std::remove(path.c_str());
    if (e->LineCount != CLines::LineCapacity) {
        state.SkipWithError("map did not load whole");
    }
}
BENCHMARK(BM_LoadMapFromFile);

} // namespace

BENCHMARK_MAIN();
