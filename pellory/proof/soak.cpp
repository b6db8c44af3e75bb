// SPDX-License-Identifier: GPL-3.0-or-later
// Soak run of the whole Pellory frame, headless: a million frames (or as many
// as asked) through the real frame timer, with held input states from a
// fixed-seed generator, items bursting all the time, and resident memory
// sampled once the game has warmed up.
//
//   pellory_soak --frames N --level PATH|capacity [--seed S] [--rss-growth-kib K]
//                [--warmup N] [--sample-every N] [--touch-every N]
//
// PATH is a map file (the shipped 123.map); "capacity" generates a level of
// 2001 lines: floors, slopes and walls, with floors at 179 and 180 for the
// two platforms, and about 151 items spread over it by a deterministic random
// source. Every --touch-every frames the walker is put onto an idle item, so
// that bursts never stop; an item whose burst has ended is made again at its
// slot (with the game's own CreateItem), so the level never runs out of them.
//
// Checked as it runs: no error reaches the error box; one player; every
// bursting item has its 61 dots and no dot is left over; no line but the two
// platforms' moves; resident memory after the warm-up grows by no more than
// --rss-growth-kib. Prints one summary line; exits 1 on the first failure.
// In the sanitizer build, LeakSanitizer checks at exit that nothing leaked.
#include "game_harness.h"

#include "game_constants.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using harness::TMapRecord;

[[noreturn]] void Fail(long long frame, const std::string& what) {
    std::fprintf(stderr, "pellory_soak: frame %lld: %s\n", frame, what.c_str());
    std::exit(1);
}

/// 2001 lines laid out left to right from the walker's start: runs of floor,
/// slopes up and down, walls to jump and drops to fall, all joined end to end.
/// The platforms' lines (179 and 180) are short floors floating above the
/// run, where the platforms move them. Deterministic.
std::vector<TMapRecord> CapacityLevel() {
    std::vector<TMapRecord> level;
    std::mt19937 rng(2001);
    std::int32_t x = 0;
    std::int32_t y = 1300;
    int tile = 0;
    const auto add = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
        level.push_back({x1, y1, x2, y2, x1, y1, tile});
        tile = (tile + 1) % 26;
    };
    add(0, 700, 0, 1300); // the left edge
    while (level.size() < static_cast<std::size_t>(CLines::LineCapacity)) {
        if (level.size() == static_cast<std::size_t>(pellory::Lift.LineIndex)) {
            add(x - 160, y - 64, x - 64, y - 64); // the lift, one jump above the run
            continue;
        }
        if (level.size() == static_cast<std::size_t>(pellory::Elevator.LineIndex)) {
            add(x + 32, y - 200, x + 128, y - 200); // the elevator, swinging 360 px
            continue;
        }
        const std::uint32_t kind = rng() % 20;
        // Heights drift back towards 1300 so the run stays in a band.
        const std::int32_t toward = y > 1300 ? -1 : 1;
        if (kind < 11) { // floor
            add(x, y, x + 40, y);
            x += 40;
        } else if (kind < 15) { // slope, up or down
            const std::int32_t dy =
                static_cast<std::int32_t>(4 + rng() % 16) * (rng() % 3 == 0 ? -toward : toward);
            add(x, y, x + 40, y + dy);
            x += 40;
            y += dy;
        } else { // a step: a wall up to jump, or a drop to fall, then the floor after it
            const bool up = rng() % 3 == 0 ? toward > 0 : toward < 0;
            const std::int32_t h = static_cast<std::int32_t>(16 + rng() % 48);
            add(x, y, x, up ? y - h : y + h);
            y += up ? -h : h;
        }
    }
    return level;
}

/// The game's random numbers, from a fixed seed and never re-seeded, so a run
/// repeats exactly. With OpenEvery > 0 the placement draws (Random(25), one
/// per floor line) open an item slot at every OpenEvery-th floor, spreading
/// the 151 items over a long level.
class TSoakRandom : public Games::TRandomSource {
public:
    explicit TSoakRandom(std::uint32_t seed) : lcg_(seed) {}
    std::int32_t Random(std::int32_t n) override {
        if (n == 25 && OpenEvery > 0) {
            return ++placementDraws_ % OpenEvery == 0 ? 15 : 0;
        }
        return lcg_.Random(n);
    }
    void Randomize() override {}
    int OpenEvery = 0;

private:
    Games::TLinearRandom lcg_;
    long long placementDraws_ = 0;
};

/// Held input states: the three the player reads and Down in any mix, now and
/// then a joystick button as well.
dx::TDXInputStates RandomStates(std::mt19937& rng) {
    dx::TDXInputStates s;
    const std::uint32_t bits = rng();
    for (dx::TDXInputState d : {dx::isUp, dx::isDown, dx::isLeft, dx::isRight}) {
        if ((bits >> d) & 1) {
            s += d;
        }
    }
    if (rng() % 8 == 0) {
        s += static_cast<dx::TDXInputState>(dx::isButton1 + static_cast<int>(rng() % 32));
    }
    return s;
}

struct TOptions {
    long long Frames = 1000000;
    std::string Level;
    std::uint32_t Seed = 1;
    long RssGrowthKiB = 4096;
    long long Warmup = -1; // default: a tenth of the frames, at most 50 000
    long long SampleEvery = 1000;
    long long TouchEvery = 40;
};

TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            Fail(0, "missing value after " + a);
        }
        const char* v = argv[++i];
        if (a == "--frames") {
            o.Frames = std::atoll(v);
        } else if (a == "--level") {
            o.Level = v;
        } else if (a == "--seed") {
            o.Seed = static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10));
        } else if (a == "--rss-growth-kib") {
            o.RssGrowthKiB = std::atol(v);
        } else if (a == "--warmup") {
            o.Warmup = std::atoll(v);
        } else if (a == "--sample-every") {
            o.SampleEvery = std::max(1LL, std::atoll(v));
        } else if (a == "--touch-every") {
            o.TouchEvery = std::max(1LL, std::atoll(v));
        } else {
            Fail(0, "unknown option " + a);
        }
    }
    if (o.Level.empty() || o.Frames <= 0) {
        std::fprintf(stderr, "usage: pellory_soak --frames N --level PATH|capacity [--seed S]\n"
                             "         [--rss-growth-kib K] [--warmup N] [--sample-every N]\n"
                             "         [--touch-every N]\n");
        std::exit(2);
    }
    if (o.Warmup < 0) {
        o.Warmup = std::min(o.Frames / 10, 50000LL);
    }
    return o;
}

/// The sprites of the game as the sprite engine holds them after a frame.
struct TCensus {
    std::vector<Games::TBallSprite*> Items; ///< live items, idle or bursting
    int Players = 0;
    int Dots = 0;     ///< dots in the live layers of bursts
    int Others = 0;   ///< live sprites that are none of these
    int Bursting = 0; ///< live items with a burst in progress
};

TCensus Count(Games::TForm1& form) {
    TCensus c;
    for (const auto& s : form.DXSpriteEngine.Engine()->Children()) {
        if (s->Deaded()) {
            continue; // freed at the start of the next frame
        }
        if (auto* item = dynamic_cast<Games::TBallSprite*>(s.get())) {
            c.Items.push_back(item);
            c.Bursting += item->Collisioned ? 0 : 1;
        } else if (dynamic_cast<Games::TPlayerSprite*>(s.get()) != nullptr) {
            ++c.Players;
        } else if (const auto* layer = dynamic_cast<const dx::TImageBatch*>(s.get())) {
            c.Dots += layer->Count();
        } else {
            ++c.Others;
        }
    }
    return c;
}

/// The level's lines as map bytes, the platforms' lines blanked: nothing but
/// the platforms may move a line.
std::vector<std::uint8_t> FixedLines(CEngine& e) {
    std::vector<std::uint8_t> bytes = e.SaveToBytes();
    for (std::int32_t m = 0; m < e.MoverCount; ++m) {
        const auto at = static_cast<std::size_t>(e.GetMover(m)->LineIndex) * CLines::RecordSize;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), CLines::RecordSize, 0);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const TOptions opt = ParseOptions(argc, argv);

    // Read the level before leaving the starting directory (the path may be relative).
    std::vector<std::uint8_t> map;
    if (opt.Level == "capacity") {
        map = EncodeMapRecords(CapacityLevel());
    } else {
        std::ifstream in(opt.Level, std::ios::binary);
        if (!in) {
            Fail(0, "cannot read " + opt.Level);
        }
        map.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    harness::TScratchDir dir("soak");
    harness::WriteBytes(dir.Path() / "123.map", map);

    TSoakRandom gameRandom(opt.Seed);
    if (opt.Level == "capacity") {
        // About 1500 floor lines: a slot opened at every 10th spreads about
        // 150 items (the game holds 151 at most) over the whole level.
        gameRandom.OpenEvery = 10;
    }
    harness::TGameSession game(&gameRandom);
    if (!game.Errors.empty()) {
        Fail(0, "set-up raised \"" + game.Errors.front() + "\"");
    }
    CEngine& engine = *game.Engine();
    Games::TForm1& form = game.Form();
    if (engine.MoverCount != 2) {
        Fail(0, "the level has no room for both platforms");
    }

    // The slots the set-up filled, as points, with how many items stand on each.
    TCensus census = Count(form);
    const int placed = static_cast<int>(census.Items.size());
    if (placed == 0) {
        Fail(0, "no item was placed");
    }
    std::map<std::pair<long double, long double>, int> slots;
    for (const Games::TBallSprite* item : census.Items) {
        ++slots[{item->LevelX, item->LevelY}];
    }
    const std::vector<std::uint8_t> fixedAtStart = FixedLines(engine);

    std::mt19937 rng(opt.Seed);
    dx::TDXInputStates held;
    long long holdLeft = 0;
    long long bursts = 0;
    long long touches = 0;
    long long respawns = 0;
    int peakSprites = 0;
    long rssAfterWarmup = -1;
    long rssMax = -1;
    long rssMin = -1;
    const auto start = std::chrono::steady_clock::now();

    for (long long f = 1; f <= opt.Frames; ++f) {
        if (holdLeft == 0) {
            held = RandomStates(rng);
            holdLeft = 1 + static_cast<long long>(rng() % 90);
        }
        --holdLeft;

        if (f % opt.TouchEvery == 0) {
            // Onto an idle item, in the air just below its box: the next
            // frame's collision sweep finds the two overlapping.
            std::vector<Games::TBallSprite*> idle;
            for (Games::TBallSprite* item : Count(form).Items) {
                if (item->Collisioned) {
                    idle.push_back(item);
                }
            }
            if (!idle.empty()) {
                const Games::TBallSprite* item = idle[rng() % idle.size()];
                engine.WalkerX = static_cast<std::int32_t>(item->LevelX) + 12;
                engine.WalkerY = static_cast<std::int32_t>(item->LevelY) + 30;
                engine.OnGround = false;
                engine.Jumping = false;
                engine.JumpTicks = 0;
                engine.CarrierLine = -1;
                ++touches;
            }
        }

        game.Frame(held);
        if (!game.Errors.empty()) {
            Fail(f, "error box: \"" + game.Errors.front() + "\"");
        }

        // Bursts last 151 frames, so counting those in their first four frames
        // every fourth frame counts each once.
        if (f % 4 == 0) {
            census = Count(form);
            peakSprites = std::max(peakSprites, form.DXSpriteEngine.Engine()->AllCount());
            if (census.Players != 1) {
                Fail(f, "players: " + std::to_string(census.Players));
            }
            if (census.Others != 0) {
                Fail(f, std::to_string(census.Others) + " sprites of no known kind");
            }
            if (census.Dots != census.Bursting * Games::TBallSprite::ParticleCount) {
                Fail(f, std::to_string(census.Dots) + " dots for " +
                            std::to_string(census.Bursting) + " bursting items");
            }
            std::map<std::pair<long double, long double>, int> standing;
            for (const Games::TBallSprite* item : census.Items) {
                if (item->BurstFrames >= 1 && item->BurstFrames <= 4) {
                    ++bursts;
                }
                ++standing[{item->LevelX, item->LevelY}];
            }
            // An item whose burst is over is made again where it stood.
            for (const auto& [slot, count] : slots) {
                const auto it = standing.find(slot);
                const int have = it == standing.end() ? 0 : it->second;
                if (have > count) {
                    Fail(f, "more items than slots at one place");
                }
                for (int k = have; k < count; ++k) {
                    census.Items.push_back(
                        Games::CreateItem({static_cast<std::int32_t>(slot.first),
                                           static_cast<std::int32_t>(slot.second)}));
                    ++respawns;
                }
            }
        }

        if (f % opt.SampleEvery == 0 || f == opt.Frames) {
            if (FixedLines(engine) != fixedAtStart) {
                Fail(f, "a line other than the platforms' has moved");
            }
            if (f >= opt.Warmup) {
                const long rss = harness::ResidentKiB();
                if (rssAfterWarmup < 0) {
                    rssAfterWarmup = rssMin = rssMax = rss;
                }
                rssMin = std::min(rssMin, rss);
                rssMax = std::max(rssMax, rss);
                if (rssMax - rssAfterWarmup > opt.RssGrowthKiB) {
                    Fail(f, "resident memory grew from " + std::to_string(rssAfterWarmup) +
                                " KiB to " + std::to_string(rssMax) + " KiB");
                }
            }
        }
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("pellory_soak: level %s (%d lines), %lld frames in %.1f s (%.0f frames/s); "
                "%d items placed, %lld bursts (%lld walker moves onto items, %lld items made "
                "again), at most %d sprites; RSS after warm-up %ld KiB, min %ld, max %ld, at end "
                "%ld KiB (growth bound %ld KiB)\n",
                opt.Level.c_str(), engine.LineCount, opt.Frames, seconds, opt.Frames / seconds,
                placed, bursts, touches, respawns, peakSprites, rssAfterWarmup, rssMin, rssMax,
                harness::ResidentKiB(), opt.RssGrowthKiB);
    if (bursts == 0) {
        Fail(opt.Frames, "no item burst");
    }
    return 0;
}
