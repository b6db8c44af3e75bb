// Runs the map fuzz entry without libFuzzer: over hand-made seeds and a few
// thousand inputs from a fixed seed, random bytes as well as well-formed
// records full of extreme values. Meant for the sanitizer build.
//
//   engine_fuzz_smoke                 run everything
//   engine_fuzz_smoke FILE...         run the given inputs only (crash replays)
//   engine_fuzz_smoke --seeds DIR     write the hand-made seeds into DIR
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) {
        out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
}

void Record(Bytes& out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t tile = 0) {
    for (int32_t v : {x1, y1, x2, y2, x1, y1, tile}) {
        Put(out, v);
    }
}

std::vector<std::pair<std::string, Bytes>> HandMadeSeeds() {
    std::vector<std::pair<std::string, Bytes>> seeds;
    seeds.push_back({"empty", {}});

    Bytes floor;
    Record(floor, 0, 1300, 2000, 1300);
    seeds.push_back({"floor", floor});

    Bytes walls = floor;
    Record(walls, 400, 1200, 400, 1300); // wall
    Record(walls, 400, 1250, 800, 1250); // passes it
    Record(walls, 0, 1300, 1000, 1200);  // slope
    Record(walls, 160, 1300, 160, 1300); // zero length, right after floors
    Record(walls, 600, 1300, 600, 1280); // step-up wall
    seeds.push_back({"walls", walls});

    // The game's shape: 181 lines, platforms at 179 and 180 near the walker.
    Bytes game;
    for (int32_t i = 0; i < 179; ++i) {
        Record(game, i * 40, 1300 + (i % 3) * 4, i * 40 + 40, 1300 + ((i + 1) % 3) * 4, i % 7);
    }
    Record(game, 100, 1250, 300, 1250);
    Record(game, 400, 1100, 500, 1100);
    seeds.push_back({"game", game});

    Bytes extreme;
    const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int32_t a : ends) {
        for (int32_t b : ends) {
            Record(extreme, a, b, b, a, a);
            Record(extreme, a, 1300, b, 1300); // floors through the walker's column
            Record(extreme, 160, a, 160, b);   // walls through it
        }
    }
    seeds.push_back({"extreme", extreme});

    Bytes tooMany(2002 * 28 + 5, 0xFF);
    seeds.push_back({"too-many", tooMany});

    Bytes partial = floor;
    partial.push_back(0x7F);
    partial.push_back(0xFF);
    seeds.push_back({"partial", partial});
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
        out.resize(out.size() - rng() % 28); // cut the last record short
    }
    return out;
}

int Run(const Bytes& input) {
    return LLVMFuzzerTestOneInput(input.data(), input.size());
}

Bytes ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) {
        for (const auto& [name, bytes] : HandMadeSeeds()) {
            std::ofstream out(std::string(argv[2]) + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        return 0;
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            Run(ReadFile(argv[i]));
        }
        std::printf("ran %d inputs\n", argc - 1);
        return 0;
    }

    int count = 0;
    for (const auto& seed : HandMadeSeeds()) {
        Run(seed.second);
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
        case 1: // a few well-formed records
            input = StructuredMap(rng, 1 + static_cast<int>(rng() % 40));
            break;
        default: // now and then enough lines for the game's two platforms
            input = StructuredMap(rng, i % 30 == 2 ? 181 + static_cast<int>(rng() % 100)
                                                   : 1 + static_cast<int>(rng() % 12));
            break;
        }
        Run(input);
        ++count;
    }
    std::printf("ran %d inputs\n", count);
    return 0;
}
