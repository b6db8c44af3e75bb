// SPDX-License-Identifier: GPL-3.0-or-later
// The particle burst alone: Advance on the game's worst frame, 151 items
// bursting at once, each a burst of 61 particles (9211 particles moved).
// The launch values are drawn as an item draws them (speed 20..169, angle
// degrees / pi, gravity 3..10, lifetime 30, step 0.1). The particles keep
// flying frame after frame, restarts included, as the bursts would if they
// were never ended.
//
// Build in Release and run build/<dir>/bench/bench_explotion.
#include "explotion.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int Bursts = 151;
constexpr int ParticlesPerBurst = 61;

// A fixed sequence, so every run times the same paths.
class Lcg {
public:
    std::int32_t Random(std::int32_t n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::int32_t>((state_ >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_ = 2024;
};

std::vector<std::unique_ptr<TFlash>> MakeBursts() {
    Lcg random;
    std::vector<std::unique_ptr<TFlash>> bursts;
    for (int b = 0; b < Bursts; ++b) {
        auto flash = std::make_unique<TFlash>();
        for (int i = 0; i < ParticlesPerBurst; ++i) {
            const long double speed = random.Random(150) + 20;
            const long double angle = random.Random(360) / std::numbers::pi_v<long double>;
            flash->AddPixel(speed, angle);
            TPixel* p = flash->GetPixel(i);
            p->SetGravity(random.Random(8) + 3);
            p->SetImageIndex(random.Random(3) + 2);
            p->SetLifetime(30);
        }
        flash->SetTimeStep(0.1L);
        bursts.push_back(std::move(flash));
    }
    return bursts;
}

void BM_FlashAdvance_151Bursts(benchmark::State& state) {
    auto bursts = MakeBursts();
    // One frame first, so a cache filled on the first Advance is not timed.
    for (auto& flash : bursts) {
        flash->Advance();
    }
    for (auto _ : state) {
        for (auto& flash : bursts) {
            flash->Advance();
        }
        benchmark::ClobberMemory();
    }
    std::int64_t sum = 0;
    for (auto& flash : bursts) {
        for (int i = 0; i < flash->PixelCount; ++i) {
            sum += flash->GetPixel(i)->OffsetX + flash->GetPixel(i)->OffsetY;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["particles"] = Bursts * ParticlesPerBurst;
}
BENCHMARK(BM_FlashAdvance_151Bursts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
