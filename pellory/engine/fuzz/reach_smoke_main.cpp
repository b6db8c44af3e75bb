// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the reach search's fuzz entry without libFuzzer: over hand-made seeds
// (levels with platforms and starts at the ends of the int32 plane among
// them) and a few hundred inputs from a fixed seed. Meant for the sanitizer
// build.
//
//   reach_fuzz_smoke                 run everything
//   reach_fuzz_smoke FILE...         run the entry on the given inputs (crash replays)
//   reach_fuzz_smoke --seeds DIR     write the hand-made seeds into DIR
#include "engine.h"
#include "fuzz_entries.h"
#include "game_setup.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using pellory_fuzz::FuzzReachSearch;

namespace {

using Bytes = std::vector<uint8_t>;

// Control bits of the entry.
constexpr uint8_t Repeat = 1;
constexpr uint8_t FromLineZero = 2;
constexpr uint8_t Limit = 4; // times 0..3
constexpr uint8_t Explain = 0x30;

void Record(Bytes& Out, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    const MapRecord r{X1, Y1, X2, Y2, X1, Y1, 0};
    const Bytes bytes = EncodeMapRecords(std::span(&r, 1));
    Out.insert(Out.end(), bytes.begin(), bytes.end());
}

// A level of floors and walls, filled with zero-length lines up to the
// platforms, which are put where the caller says.
Bytes WithPlatforms(Bytes Map, std::array<int32_t, 4> Lift, std::array<int32_t, 4> Elevator) {
    while (Map.size() < static_cast<size_t>(pellory::Lift.LineIndex) * CLines::RecordSize) {
        Record(Map, 0, 0, 0, 0);
    }
    Record(Map, Lift[0], Lift[1], Lift[2], Lift[3]);
    Record(Map, Elevator[0], Elevator[1], Elevator[2], Elevator[3]);
    return Map;
}

Bytes With(uint8_t Control, const Bytes& Map) {
    Bytes out{Control};
    out.insert(out.end(), Map.begin(), Map.end());
    return out;
}

struct Seed {
    std::string Name;
    Bytes Input;
};

std::vector<Seed> HandMadeSeeds() {
    constexpr int32_t Min = INT32_MIN;
    constexpr int32_t Max = INT32_MAX;
    std::vector<Seed> seeds;
    seeds.push_back({"empty", {}});
    Bytes room;
    Record(room, 0, 1300, 800, 1300);
    Record(room, 20, 900, 20, 1300);
    Record(room, 780, 900, 780, 1300);
    Record(room, 200, 1200, 300, 1200);
    Record(room, 500, 1140, 600, 1140);
    seeds.push_back({"room", With(Limit * 2 | Explain, room)});
    seeds.push_back({"room-platforms", With(Limit, WithPlatforms(room, {300, 1300, 400, 1300},
                                                                 {650, 1250, 700, 1250}))});
    seeds.push_back({"shaft-at-left-end", With(0, WithPlatforms(room, {300, 1300, 400, 1300},
                                                                {Min, 1300, Min + 100, 1300}))});
    Bytes corner;
    Record(corner, Max - 300, Max, Max, Max);
    seeds.push_back(
        {"shaft-at-corner",
         With(FromLineZero, WithPlatforms(corner, {Max - 300, Max - 20, Max - 200, Max - 20},
                                          {Max - 360, Max, Max - 330, Max}))});
    Bytes low;
    Record(low, Min, Min + 2, Min + 300, Min + 2);
    seeds.push_back({"floor-at-top-corner", With(Repeat | FromLineZero | Explain, low)});
    return seeds;
}

int32_t Coordinate(std::mt19937& Rng, bool Vertical) {
    static const int32_t edges[] = {INT32_MIN, INT32_MIN + 1,  INT32_MIN + 50, -1,
                                    0,         INT32_MAX - 50, INT32_MAX - 1,  INT32_MAX};
    const uint32_t pick = Rng() % 10;
    if (pick < 7) {
        return Vertical ? 1000 + static_cast<int32_t>(Rng() % 400)
                        : static_cast<int32_t>(Rng() % 1200);
    }
    if (pick < 9) {
        return edges[Rng() % std::size(edges)];
    }
    return static_cast<int32_t>(Rng());
}

Bytes RandomLevel(std::mt19937& Rng) {
    Bytes out;
    const int n = 1 + static_cast<int>(Rng() % 20);
    for (int i = 0; i < n; ++i) {
        const int32_t x1 = Coordinate(Rng, false);
        const int32_t y1 = Coordinate(Rng, true);
        int32_t x2 = Coordinate(Rng, false);
        int32_t y2 = Coordinate(Rng, true);
        if (Rng() % 3 == 0) {
            x2 = x1; // a wall
        } else if (Rng() % 2 == 0) {
            y2 = y1; // a flat floor
        }
        Record(out, x1, y1, x2, y2);
    }
    return out;
}

Bytes ReadFile(const char* Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) {
        const std::filesystem::path dir = argv[2];
        std::filesystem::create_directories(dir);
        for (const Seed& seed : HandMadeSeeds()) {
            std::ofstream out(dir / seed.Name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.Input.data()),
                      static_cast<std::streamsize>(seed.Input.size()));
        }
        return 0;
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            const Bytes input = ReadFile(argv[i]);
            FuzzReachSearch(input.data(), input.size());
        }
        std::printf("ran %d inputs through the reach entry\n", argc - 1);
        return 0;
    }
    int count = 0;
    for (const Seed& seed : HandMadeSeeds()) {
        FuzzReachSearch(seed.Input.data(), seed.Input.size());
        ++count;
    }
    std::mt19937 rng(20261231u);
    for (int i = 0; i < 300; ++i) {
        // The two smaller limits; one input in ten explained.
        const auto control = static_cast<uint8_t>(rng() % 8 | (i % 10 == 0 ? Explain : 0));
        Bytes input = With(control, RandomLevel(rng));
        if (i % 5 == 0) {
            input.resize(input.size() - rng() % CLines::RecordSize); // a cut record
        }
        FuzzReachSearch(input.data(), input.size());
        ++count;
    }
    std::printf("ran %d inputs through the reach entry\n", count);
    return 0;
}
