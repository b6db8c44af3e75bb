// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the engine's two fuzz entries without libFuzzer: over the hand-made
// seeds and a few thousand inputs from a fixed seed, random bytes as well as
// well-formed records full of extreme values. Meant for the sanitizer build.
//
//   engine_fuzz_smoke                 run everything
//   engine_fuzz_smoke FILE...         run both entries on the given inputs (crash replays)
//   engine_fuzz_smoke --seeds DIR     write the hand-made seeds into DIR/map_load
//                                     and DIR/engine_step
#include "engine.h"
#include "fuzz_entries.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using pellory_fuzz::FuzzEngineStep;
using pellory_fuzz::FuzzMapLoad;

namespace {

using Bytes = std::vector<uint8_t>;

void Record(Bytes& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tile = 0) {
    const MapRecord r{x1, y1, x2, y2, x1, y1, tile};
    const Bytes bytes = EncodeMapRecords(std::span(&r, 1));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

/// Control byte of the step entry: bit 0 repeats the records up to the game's
/// 181 lines, bit 1 starts the second phase on line 0.
constexpr uint8_t Repeat = 1;
constexpr uint8_t FromLineZero = 2;

/// Held keys for the step entry, read backwards from the input's end: right
/// for 32 ticks, a jump to the right, right again, then left.
const Bytes WalkAndJump = {0xFA, 0xF9, 0xFD, 0xF9};

Bytes ForStep(uint8_t control, const Bytes& map, const Bytes& keys = WalkAndJump) {
    Bytes out{control};
    out.insert(out.end(), map.begin(), map.end());
    // A trailing partial record is one more line, at y 0, far above the walker.
    out.insert(out.end(), keys.begin(), keys.end());
    return out;
}

struct Seed {
    std::string Name;
    Bytes Load; ///< input of the load entry
    Bytes Step; ///< input of the step entry
};

std::vector<Seed> HandMadeSeeds() {
    std::vector<Seed> seeds;
    seeds.push_back({"empty", {}, {}});

    Bytes floor;
    Record(floor, 0, 1300, 2000, 1300);
    seeds.push_back({"floor", floor, ForStep(0, floor)});

    Bytes walls = floor;
    Record(walls, 400, 1200, 400, 1300); // wall
    Record(walls, 400, 1250, 800, 1250); // passes it
    Record(walls, 0, 1300, 1000, 1200);  // slope
    Record(walls, 160, 1300, 160, 1300); // zero length, right after floors
    Record(walls, 600, 1300, 600, 1280); // step-up wall
    seeds.push_back({"walls", walls, ForStep(Repeat, walls)});

    // The game's shape: 181 lines, platforms at 179 and 180 near the walker.
    Bytes game;
    for (int32_t i = 0; i < 179; ++i) {
        Record(game, i * 40, 1300 + (i % 3) * 4, i * 40 + 40, 1300 + ((i + 1) % 3) * 4, i % 7);
    }
    Record(game, 100, 1250, 300, 1250);
    Record(game, 400, 1100, 500, 1100);
    // Repeated as well, so that cut to a fuzzer's -max_len it still has platforms.
    seeds.push_back({"game", game, ForStep(Repeat, game)});

    Bytes extreme;
    const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int32_t a : ends) {
        for (int32_t b : ends) {
            Record(extreme, a, b, b, a, a);
            Record(extreme, a, 1300, b, 1300); // floors through the walker's column
            Record(extreme, 160, a, 160, b);   // walls through it
        }
    }
    seeds.push_back({"extreme", extreme, ForStep(Repeat | FromLineZero, extreme)});

    // Near the edges of the plane, repeated into a game: platforms at the edge.
    Bytes edge;
    Record(edge, INT32_MAX - 100, INT32_MAX - 10, INT32_MAX, INT32_MAX - 10);
    Record(edge, INT32_MIN, INT32_MIN + 20, INT32_MIN + 100, INT32_MIN + 20);
    seeds.push_back({"edge", edge, ForStep(Repeat | FromLineZero, edge)});

    Bytes tooMany((CLines::LineCapacity + 1) * CLines::RecordSize + 5, 0xFF);
    seeds.push_back({"too-many", tooMany, ForStep(0, tooMany)});

    Bytes partial = floor;
    partial.push_back(0x7F);
    partial.push_back(0xFF);
    seeds.push_back({"partial", partial, ForStep(Repeat, partial)});
    return seeds;
}

/// A coordinate: mostly near the walker's start, sometimes at the edges of
/// the int32 plane, sometimes anything.
int32_t Coordinate(std::mt19937& rng, bool vertical) {
    static const int32_t edges[] = {INT32_MIN, INT32_MIN + 1,  INT32_MIN + 50, -1,
                                    0,         INT32_MAX - 50, INT32_MAX - 1,  INT32_MAX};
    const uint32_t pick = rng() % 10;
    if (pick < 6) {
        return vertical ? 1100 + static_cast<int32_t>(rng() % 300)
                        : -100 + static_cast<int32_t>(rng() % 2300);
    }
    if (pick < 9) {
        return edges[rng() % std::size(edges)];
    }
    return static_cast<int32_t>(rng());
}

Bytes StructuredMap(std::mt19937& rng, int lines) {
    Bytes out;
    for (int i = 0; i < lines; ++i) {
        const int32_t x1 = Coordinate(rng, false);
        const int32_t y1 = Coordinate(rng, true);
        int32_t x2 = Coordinate(rng, false);
        int32_t y2 = Coordinate(rng, true);
        switch (rng() % 5) {
        case 0:
            x2 = x1; // wall
            break;
        case 1:
            y2 = y1; // floor
            break;
        case 2:
            x2 = x1; // zero length
            y2 = y1;
            break;
        default:
            break;
        }
        Record(out, x1, y1, x2, y2, static_cast<int32_t>(rng() % 8));
    }
    if (rng() % 4 == 0) {
        out.resize(out.size() - rng() % CLines::RecordSize); // cut the last record short
    }
    return out;
}

void RunBoth(const Bytes& input) {
    FuzzMapLoad(input.data(), input.size());
    FuzzEngineStep(input.data(), input.size());
}

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) {
        const std::filesystem::path dir = argv[2];
        std::filesystem::create_directories(dir / "map_load");
        std::filesystem::create_directories(dir / "engine_step");
        for (const Seed& seed : HandMadeSeeds()) {
            WriteFile(dir / "map_load" / seed.Name, seed.Load);
            WriteFile(dir / "engine_step" / seed.Name, seed.Step);
        }
        return 0;
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            RunBoth(ReadFile(argv[i]));
        }
        std::printf("ran %d inputs through both entries\n", argc - 1);
        return 0;
    }

    int count = 0;
    for (const Seed& seed : HandMadeSeeds()) {
        FuzzMapLoad(seed.Load.data(), seed.Load.size());
        FuzzEngineStep(seed.Step.data(), seed.Step.size());
        ++count;
    }
    std::mt19937 rng(20240517u);
    for (int i = 0; i < 3000; ++i) {
        Bytes input;
        switch (i % 3) {
        case 0: { // raw bytes
            input.resize(rng() % 400);
            for (uint8_t& b : input) {
                b = static_cast<uint8_t>(rng());
            }
            break;
        }
        case 1: // a few well-formed records, repeated into a game by the step entry
            input = ForStep(Repeat | static_cast<uint8_t>(rng() % 2 * FromLineZero),
                            StructuredMap(rng, 1 + static_cast<int>(rng() % 40)));
            break;
        default: // now and then enough lines for the game's two platforms
            input = ForStep(static_cast<uint8_t>(rng() % 4),
                            StructuredMap(rng, i % 30 == 2 ? 181 + static_cast<int>(rng() % 100)
                                                           : 1 + static_cast<int>(rng() % 12)));
            break;
        }
        RunBoth(input);
        ++count;
    }
    std::printf("ran %d inputs through both entries\n", count);
    return 0;
}
