// SPDX-License-Identifier: GPL-3.0-or-later
// Where the walker can go: the whole search over the shipped level and over
// a full 2001-line level, the one-jump landings the editor shows while the
// pointer rests on a floor, and the explanation of an unreached floor.
#include "reach.h"
#include "why_not.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint8_t> ShippedLevel() {
    CLines lines;
    lines.LoadFromFile(PELLORY_LEVEL_MAP);
    return lines.SaveToBytes();
}

/// 2001 floors of 120 px in rows 100 px apart (a jump climbs one), 40 px
/// gaps between them, every other row shifted by half a floor: the walker
/// can go almost anywhere, and falls out at the sides.
std::vector<std::uint8_t> FullLevel() {
    CLines lines;
    for (int32_t i = 0; lines.LineCount < CLines::LineCapacity; ++i) {
        const int32_t row = i / 40;
        const int32_t x = 160 * (i % 40) + (row % 2) * 80;
        const int32_t y = 300 + 100 * row;
        lines.AddLine({x, y}, {x + 120, y});
    }
    return lines.SaveToBytes();
}

void BM_ReachShippedLevel(benchmark::State& State) {
    const std::vector<std::uint8_t> map = ShippedLevel();
    for (auto _ : State) {
        const reach::Result r = reach::Search(map);
        benchmark::DoNotOptimize(r.Frames);
        State.counters["frames"] = static_cast<double>(r.Frames);
    }
}
BENCHMARK(BM_ReachShippedLevel)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A full level of 2001 lines: the whole answer fits the default frame limit.
void BM_Reach2001Lines(benchmark::State& State) {
    const std::vector<std::uint8_t> map = FullLevel();
    reach::Options o;
    o.Start = reach::Point{3200, 2000};
    for (auto _ : State) {
        const reach::Result r = reach::Search(map, o);
        benchmark::DoNotOptimize(r.Frames);
        int64_t stood = 0;
        for (const bool s : r.Stood) {
            stood += s ? 1 : 0;
        }
        State.counters["frames"] = static_cast<double>(r.Frames);
        State.counters["stood"] = static_cast<double>(stood);
        State.counters["nodes"] = static_cast<double>(r.Nodes);
        State.counters["truncated"] = r.Truncated ? 1 : 0;
    }
}
BENCHMARK(BM_Reach2001Lines)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_JumpsFromAFloor(benchmark::State& State) {
    const std::vector<std::uint8_t> map = ShippedLevel();
    for (auto _ : State) {
        benchmark::DoNotOptimize(reach::JumpsFrom(map, {600, 1280}));
    }
}
BENCHMARK(BM_JumpsFromAFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Why a floor is not reached, on the shipped level with one floor added
// 20 px above the top of a jump from the highest ledge (the search result
// is made once; the explanation, with its checked advice, is timed).
void BM_ExplainUnreachedFloor(benchmark::State& State) {
    CLines lines;
    lines.LoadFromBytes(ShippedLevel());
    const int32_t high = 196 - CEngine::JumpRiseTicks * CEngine::JumpStep - 20;
    lines.AddLine({4150, high}, {4250, high});
    const std::vector<std::uint8_t> map = lines.SaveToBytes();
    const reach::Result r = reach::Search(map);
    const int32_t line = lines.LineCount - 1;
    if (r.Stood[static_cast<std::size_t>(line)]) {
        State.SkipWithError("the added floor is reached");
        return;
    }
    for (auto _ : State) {
        const reach::WhyNot w = reach::Explain(map, r, line);
        benchmark::DoNotOptimize(w.ShortY);
        State.counters["jumps"] = w.JumpsTried;
        State.counters["advice"] = w.Advice ? 1 : 0;
    }
}
BENCHMARK(BM_ExplainUnreachedFloor)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
