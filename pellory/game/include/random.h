// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one random generator. Random(n) and Randomize() go through a
// replaceable source, so a test can make item placement and bursts
// deterministic and count the numbers drawn.
#pragma once

#include <cstdint>

namespace Games {

/// A source of uniformly distributed integers.
class TRandomSource {
public:
    virtual ~TRandomSource() = default;
    /// An integer in 0..n-1; 0 when n <= 0.
    virtual std::int32_t Random(std::int32_t n) = 0;
    /// Seeds the source from the time of day.
    virtual void Randomize() = 0;
};

/// The default source: a 32-bit linear congruential generator. Randomize()
/// seeds it with the milliseconds since midnight, so two calls within the same
/// millisecond give the same sequence again.
class TLinearRandom : public TRandomSource {
public:
    explicit TLinearRandom(std::uint32_t seed = 0) : Seed(seed) {}
    std::int32_t Random(std::int32_t n) override;
    void Randomize() override;
    std::uint32_t Seed;
};

/// Installs a source; nullptr puts the program's default generator back. The
/// caller keeps ownership and must reinstall the default before destroying it.
void SetRandomSource(TRandomSource* source);
TRandomSource& RandomSource();

/// A uniformly distributed integer 0..n-1 from the current source.
std::int32_t Random(std::int32_t n);
/// Seeds the current source from the time of day.
void Randomize();

} // namespace Games
