// SPDX-License-Identifier: GPL-3.0-or-later
#include "random.h"

#include <chrono>
#include <ctime>

namespace Games {

std::int32_t TLinearRandom::Random(std::int32_t n) {
    Seed = Seed * 0x08088405u + 1u;
    if (n <= 0) {
        return 0;
    }
    // The high bits of the product scale the seed onto 0..n-1 without the bias
    // and the short low-bit cycles of a modulo.
    return static_cast<std::int32_t>(
        (static_cast<std::uint64_t>(Seed) * static_cast<std::uint32_t>(n)) >> 32);
}

void TLinearRandom::Randomize() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    Seed = static_cast<std::uint32_t>(
        ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

namespace {

TLinearRandom& DefaultSource() {
    static TLinearRandom source;
    return source;
}

TRandomSource* current = nullptr;

} // namespace

void SetRandomSource(TRandomSource* source) {
    current = source;
}

TRandomSource& RandomSource() {
    return current != nullptr ? *current : DefaultSource();
}

std::int32_t Random(std::int32_t n) {
    return RandomSource().Random(n);
}

void Randomize() {
    RandomSource().Randomize();
}

} // namespace Games
