// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises Pellory's sound effects and writes them as WAV files:
//
//     pellory_soundgen DIR
//
// Every effect is made here from oscillators, envelopes and a seeded noise
// source; nothing is recorded or taken from elsewhere. The files in
// pellory/assets/sounds are this program's committed output, and a test keeps
// them in step with it.
//
// The arithmetic is chosen so that the output is the same bytes on every
// machine: only additions and multiplications of doubles (no library sine,
// exponential or power, whose last bits vary between C libraries), a
// polynomial sine, envelopes stepped by multiplication, and an integer noise
// generator.
#include "pellory_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using pellory::sound::Effect;
constexpr double Rate = pellory::sound::SampleRate;
constexpr double Pi = 3.14159265358979323846;

/// sin(2π·phase) for a phase in turns, from a polynomial on a quarter turn:
/// close enough for a game's effects and free of the C library's rounding.
double Sine(double Phase) {
    double t = Phase - static_cast<double>(static_cast<long long>(Phase));
    if (t < 0) {
        t += 1;
    }
    // Fold into [-1/4, 1/4], where the odd polynomial below is accurate.
    double sign = 1;
    if (t > 0.5) {
        t -= 0.5;
        sign = -1;
    }
    if (t > 0.25) {
        t = 0.5 - t;
    }
    const double x = 2 * Pi * t;
    const double x2 = x * x;
    // Taylor series to x^11: below 1e-6 of error on the quarter turn.
    const double s =
        x * (1 - x2 / 6 * (1 - x2 / 20 * (1 - x2 / 42 * (1 - x2 / 72 * (1 - x2 / 110)))));
    return sign * s;
}

/// A square wave with duty cycle Duty (0..1) of a phase in turns.
double Pulse(double Phase, double Duty) {
    const double t = Phase - static_cast<double>(static_cast<long long>(Phase));
    return t < Duty ? 1.0 : -1.0;
}

/// Uniform noise in [-1, 1) from a 32-bit linear congruential generator.
class Noise {
public:
    explicit Noise(std::uint32_t Seed) : state_(Seed) {}
    double Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

/// Multiplier per sample that takes an envelope from 1 to 1/1000 in Seconds,
/// by repeated halving of a first guess (no library exponential).
double DecayPerSample(double Seconds) {
    const long samples = std::max(1L, static_cast<long>(Seconds * Rate));
    // Bisection on k in (0, 1) for k^samples = 0.001.
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        double p = 1.0;
        double base = mid;
        for (long n = samples; n > 0; n >>= 1) {
            if (n & 1) {
                p *= base;
            }
            base *= base;
        }
        (p > 0.001 ? hi : lo) = mid;
    }
    return (lo + hi) / 2;
}

struct Voice {
    std::vector<double> Samples;
    explicit Voice(double Seconds) : Samples(static_cast<std::size_t>(Seconds * Rate), 0.0) {}
};

/// A tone that glides from From to To Hz over its length, shaped by an attack
/// of Attack seconds and an exponential decay; Shape 0 is a sine, above 0 a
/// pulse of that duty cycle.
void AddGlide(Voice& V, double Start, double Seconds, double From, double To, double Level,
              double Attack, double Shape) {
    const std::size_t first = static_cast<std::size_t>(Start * Rate);
    const std::size_t count = static_cast<std::size_t>(Seconds * Rate);
    const double decay = DecayPerSample(Seconds);
    double phase = 0;
    double envelope = 1;
    for (std::size_t i = 0; i < count && first + i < V.Samples.size(); ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count);
        const double freq = From + (To - From) * t;
        phase += freq / Rate;
        const double attack =
            Attack > 0 ? std::min(1.0, static_cast<double>(i) / (Attack * Rate)) : 1;
        const double wave = Shape > 0 ? Pulse(phase, Shape) : Sine(phase);
        V.Samples[first + i] += Level * attack * envelope * wave;
        envelope *= decay;
    }
}

/// Noise through a one-pole low-pass filter (Smooth near 1: darker), decaying.
void AddNoise(Voice& V, double Start, double Seconds, double Level, double Smooth,
              std::uint32_t Seed) {
    Noise noise(Seed);
    const std::size_t first = static_cast<std::size_t>(Start * Rate);
    const std::size_t count = static_cast<std::size_t>(Seconds * Rate);
    const double decay = DecayPerSample(Seconds);
    double envelope = 1;
    double filtered = 0;
    for (std::size_t i = 0; i < count && first + i < V.Samples.size(); ++i) {
        filtered = Smooth * filtered + (1 - Smooth) * noise.Next();
        V.Samples[first + i] += Level * envelope * filtered;
        envelope *= decay;
    }
}

Voice Make(Effect Which) {
    switch (Which) {
    case Effect::Jump: {
        // A quick upward chirp, like the figure's spring.
        Voice v(0.16);
        AddGlide(v, 0, 0.16, 280, 760, 0.30, 0.004, 0.25);
        AddGlide(v, 0, 0.16, 560, 1520, 0.10, 0.004, 0);
        return v;
    }
    case Effect::Land: {
        // A soft thud: low sine with a little dark noise.
        Voice v(0.14);
        AddGlide(v, 0, 0.14, 150, 60, 0.55, 0.002, 0);
        AddNoise(v, 0, 0.06, 0.30, 0.85, 17);
        return v;
    }
    case Effect::Burst: {
        // Fruit bursting into sparkles: a pop and a quick rising sparkle.
        Voice v(0.42);
        AddNoise(v, 0, 0.05, 0.45, 0.3, 29);
        const double notes[] = {880, 1175, 1480, 1976};
        for (int i = 0; i < 4; ++i) {
            AddGlide(v, 0.03 + 0.06 * i, 0.18, notes[i], notes[i] * 1.01, 0.20, 0.003, 0);
        }
        return v;
    }
    case Effect::Board: {
        // Stepping onto a platform: a short metallic clunk.
        Voice v(0.18);
        AddGlide(v, 0, 0.18, 220, 210, 0.30, 0.001, 0.5);
        AddGlide(v, 0, 0.12, 331, 320, 0.20, 0.001, 0);
        AddNoise(v, 0, 0.03, 0.25, 0.5, 41);
        return v;
    }
    case Effect::Checkpoint: {
        // A two-note chime.
        Voice v(0.55);
        AddGlide(v, 0, 0.30, 660, 660, 0.30, 0.003, 0);
        AddGlide(v, 0.12, 0.43, 990, 990, 0.30, 0.003, 0);
        return v;
    }
    case Effect::FellOut: {
        // A long falling whistle.
        Voice v(0.60);
        AddGlide(v, 0, 0.60, 700, 140, 0.32, 0.01, 0.5);
        return v;
    }
    case Effect::Exit: {
        // A little fanfare: C, E, G and the high C held.
        Voice v(0.95);
        const double notes[] = {523.25, 659.25, 783.99, 1046.5};
        for (int i = 0; i < 4; ++i) {
            const double length = i == 3 ? 0.5 : 0.2;
            AddGlide(v, 0.13 * i, length, notes[i], notes[i], 0.22, 0.005, 0.5);
            AddGlide(v, 0.13 * i, length, notes[i] * 2, notes[i] * 2, 0.08, 0.005, 0);
        }
        return v;
    }
    case Effect::MenuMove: {
        // A dry tick.
        Voice v(0.045);
        AddGlide(v, 0, 0.045, 1300, 1200, 0.25, 0.001, 0.5);
        return v;
    }
    case Effect::MenuChoose: {
        // Two quick rising blips.
        Voice v(0.14);
        AddGlide(v, 0, 0.06, 800, 800, 0.28, 0.002, 0.5);
        AddGlide(v, 0.06, 0.08, 1200, 1200, 0.28, 0.002, 0.5);
        return v;
    }
    }
    return Voice(0);
}

void PutLe(std::vector<std::uint8_t>& Out, std::uint32_t Value, int Bytes) {
    for (int i = 0; i < Bytes; ++i) {
        Out.push_back(static_cast<std::uint8_t>(Value >> (8 * i)));
    }
}

/// 16-bit mono PCM in a RIFF WAVE file.
std::vector<std::uint8_t> Wave(const Voice& V) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(V.Samples.size());
    for (const double s : V.Samples) {
        const double clipped = std::clamp(s, -1.0, 1.0);
        // Rounded half away from zero by hand: the same on every machine.
        const double scaled = clipped * 32767.0;
        pcm.push_back(static_cast<std::int16_t>(scaled < 0 ? -static_cast<long>(-scaled + 0.5)
                                                           : static_cast<long>(scaled + 0.5)));
    }
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, pellory::sound::SampleRate, 4);
    PutLe(out, pellory::sound::SampleRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (const std::int16_t s : pcm) {
        PutLe(out, static_cast<std::uint16_t>(s), 2);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pellory_soundgen DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const auto& entry : pellory::sound::EffectTable) {
        const std::vector<std::uint8_t> bytes = Wave(Make(entry.Which));
        const std::filesystem::path path = dir / std::string(entry.File);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
            std::fclose(f) != 0) {
            std::fprintf(stderr, "pellory_soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
