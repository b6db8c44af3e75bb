// SPDX-License-Identifier: GPL-3.0-or-later
// One whole frame of the game (input, clear, sprite passes, tiles, text; not
// the present) through the real frame function on the dummy video driver:
//  - on the shipped level, as the game starts;
//  - with all 151 items bursting at once in view (9211 dots).
// Each is set against its memory floor, measured in the same run: a memset of
// the back buffer plus a memcpy of as many bytes as the frame's pictures cover
// (clipped pattern areas of every drawn sprite and tile, 2 bytes a pixel).
// Besides: one item's burst (the touch), and the resident memory of the game
// with 151 items idle and then all bursting.
//
// Build in Release and run build/<dir>/bench/bench_game. The level is read
// from ../pellory/123.map beside the executable's folder, or from
// $PELLORY_LEVEL_MAP.
#include "burst_scene.h"
#include "game_harness.h"
#include "games.h"
#include "map_maker.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path LevelMap() {
    if (const char* p = std::getenv("PELLORY_LEVEL_MAP")) {
        return p;
    }
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pellory" / "123.map";
}

// Numbers that open no item slot during set-up (a Random(25) of 0), and
// after that a fixed sequence: the bursts draw the same values every run.
class BenchRandom : public Games::TRandomSource {
public:
    std::int32_t Random(std::int32_t n) override { return settingUp ? 0 : lcg.Random(n); }
    void Randomize() override {}
    bool settingUp = true;
    Games::TLinearRandom lcg{2024};
};

// A game on the shipped level, made the way the program makes it, with its
// surface made (no window is shown; the frame never presents).
class Game {
public:
    explicit Game(bool withItems) : Game(withItems, {}) {}
    /// The game on the given records instead (none: the shipped level).
    Game(bool withItems, const std::vector<MapRecord>& records)
        : level_(fs::absolute(LevelMap())), dir_("bench") {
        if (records.empty()) {
            fs::copy_file(level_, dir_.Path() / "123.map", fs::copy_options::overwrite_existing);
        } else {
            harness::WriteMap(dir_.Path() / "123.map", records);
        }
        random_.settingUp = !withItems;
        Games::SetRandomSource(&random_);
        app_ = std::make_unique<dx::TApplication>();
        app_->ErrorBox = [](const std::string& m) {
            std::fprintf(stderr, "pellory: %s\n", m.c_str());
            std::exit(1);
        };
        app_->CreateForm<Games::TForm1>(&Games::Form1);
        random_.settingUp = false;
        Games::Form1->DXDraw.Initialize();
    }
    ~Game() {
        app_.reset();
        Games::ResetModuleState();
        Games::SetRandomSource(nullptr);
    }
    Games::TForm1& Form() { return *Games::Form1; }

private:
    fs::path level_;
    harness::TScratchDir dir_;
    BenchRandom random_;
    std::unique_ptr<dx::TApplication> app_;
};

long long ClippedBytes(const dx::TPictureCollectionItem& item, int n, long long x, long long y) {
    const dx::TRect r = item.PatternRect(n);
    const long long w = r.Right - r.Left;
    const long long h = r.Bottom - r.Top;
    const long long cw = std::min(x + w, 640LL) - std::max(x, 0LL);
    const long long ch = std::min(y + h, 480LL) - std::max(y, 0LL);
    return cw > 0 && ch > 0 ? cw * ch * 2 : 0;
}

// Bytes the last frame's pictures covered: every visible sprite on the
// surface and every tile near the view.
long long PictureBytes(Games::TForm1& form) {
    long long bytes = 0;
    const dx::TRect screen{0, 0, 640, 480};
    for (const auto& s : form.DXSpriteEngine.Engine()->Children()) {
        if (const auto* batch = dynamic_cast<const dx::TImageBatch*>(s.get())) {
            for (int i = 0; batch->Visible && i < batch->Count(); ++i) {
                const dx::TBatchImage& b = (*batch)[i];
                const long long x = b.X;
                const long long y = b.Y;
                if (b.Image != nullptr && x > 0 && x < 640 && y > 0 && y < 480) {
                    bytes += ClippedBytes(*b.Image, 0, x + (0 - b.Image->Width()) / 2,
                                          y + (0 - b.Image->Height()) / 2);
                }
            }
            continue;
        }
        const auto* sprite = dynamic_cast<const dx::TImageSprite*>(s.get());
        if (sprite == nullptr || sprite->Image == nullptr || !sprite->Visible ||
            !dx::OverlapRect(sprite->GetBoundsRect(), screen)) {
            continue;
        }
        const dx::TRect box = sprite->GetBoundsRect();
        bytes += ClippedBytes(*sprite->Image, sprite->DrawImageIndex(),
                              box.Left + (sprite->Width - sprite->Image->Width()) / 2,
                              box.Top + (sprite->Height - sprite->Image->Height()) / 2);
    }
    CEngine& e = *Games::GameEngine;
    for (std::int32_t i = 0; i < e.LineCount; ++i) {
        const CLine* l = e.GetLine(i);
        if (e.IsNearView(i) && l->TileIndex >= 0 && l->TileIndex < form.PSpr.Items.Count()) {
            bytes += ClippedBytes(form.PSpr.Items[l->TileIndex], 0,
                                  static_cast<long long>(l->TileX) - Games::CameraX,
                                  static_cast<long long>(l->TileY) - Games::CameraY);
        }
    }
    return bytes;
}

constexpr std::size_t BackBytes = 640 * 480 * 2;
std::map<std::string, long long> pictureBytes; // per scenario, mean over the frames timed

void Floor(benchmark::State& state, const std::string& scenario) {
    const auto n = static_cast<std::size_t>(pictureBytes.at(scenario));
    std::vector<std::uint8_t> back(BackBytes);
    std::vector<std::uint8_t> src(n, 0x5A);
    std::vector<std::uint8_t> dst(n);
    for (auto _ : state) {
        std::memset(back.data(), 0, BackBytes);
        std::memcpy(dst.data(), src.data(), n);
        benchmark::DoNotOptimize(back.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(BackBytes + n);
}

// The shipped level as it starts: items placed at random, the walker falls,
// lands and stands; the elevator runs.
void BM_Frame_ShippedLevel(benchmark::State& state) {
    Game game(/*withItems=*/true);
    Games::TForm1& form = game.Form();
    for (int i = 0; i < 60; ++i) {
        form.DrawFrame(16); // landed, the first dead sprites freed
    }
    // What the pictures cover, averaged over frames like the timed ones.
    long long bytes = 0;
    for (int i = 0; i < 100; ++i) {
        form.DrawFrame(16);
        bytes += PictureBytes(form);
    }
    pictureBytes["ShippedLevel"] = bytes / 100;
    for (auto _ : state) {
        form.DrawFrame(16);
        benchmark::DoNotOptimize(form.DXDraw.Surface().Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["sprites"] = form.DXSpriteEngine.Engine()->AllCount();
    state.counters["picture_bytes"] = static_cast<double>(pictureBytes["ShippedLevel"]);
}
BENCHMARK(BM_Frame_ShippedLevel)->Unit(benchmark::kMicrosecond);

void BM_Floor_ShippedLevel(benchmark::State& state) {
    Floor(state, "ShippedLevel");
}
BENCHMARK(BM_Floor_ShippedLevel)->Unit(benchmark::kMicrosecond);

// 151 items spread over the view, all burst in the same frame: 9211 dots
// flying. A burst is kept going by winding its frame count back before it
// ends, so every timed frame has all of them.
void BM_Frame_AllItemsBursting(benchmark::State& state) {
    Game game(/*withItems=*/false);
    Games::TForm1& form = game.Form();
    for (int i = 0; i < 60; ++i) {
        form.DrawFrame(16);
    }
    const std::vector<Games::TBallSprite*> items = scene::BurstEveryItemOverTheView();
    auto windBack = [&] {
        if (items[0]->BurstFrames >= Games::TBallSprite::BurstLength - 2) {
            for (Games::TBallSprite* item : items) {
                item->BurstFrames = 0;
            }
        }
    };
    // What the pictures cover, averaged over one whole burst.
    long long bytes = 0;
    const int cycle = Games::TBallSprite::BurstLength - 2;
    for (int i = 0; i < cycle; ++i) {
        form.DrawFrame(16);
        bytes += PictureBytes(form);
        windBack();
    }
    pictureBytes["AllItemsBursting"] = bytes / cycle;
    for (auto _ : state) {
        form.DrawFrame(16);
        benchmark::DoNotOptimize(form.DXDraw.Surface().Pixels());
        benchmark::ClobberMemory();
        windBack();
    }
    state.counters["sprites"] = form.DXSpriteEngine.Engine()->AllCount();
    state.counters["picture_bytes"] = static_cast<double>(pictureBytes["AllItemsBursting"]);
}
BENCHMARK(BM_Frame_AllItemsBursting)->Unit(benchmark::kMicrosecond);

void BM_Floor_AllItemsBursting(benchmark::State& state) {
    Floor(state, "AllItemsBursting");
}
BENCHMARK(BM_Floor_AllItemsBursting)->Unit(benchmark::kMicrosecond);

// The frame on a level of the editor's starter (181 lines, the walker at its
// start), and on the same level with 1820 floors more, with their tiles, in
// rows far to the right and below it: the same picture, with the table full.
// The walker walks right for 100 frames and back, so that the view scrolls.
std::vector<MapRecord> StarterLevel(bool full) {
    std::vector<MapRecord> level = pmap::StarterLevel();
    for (std::int32_t i = 0; full && level.size() < CLines::LineCapacity; ++i) {
        const std::int32_t x = 8000 + 160 * (i % 60);
        const std::int32_t y = 3000 + 100 * (i / 60);
        level.push_back({x, y, x + 120, y, x, y, 0});
    }
    return level;
}

void StarterFrame(benchmark::State& state, bool full) {
    Game game(/*withItems=*/false, StarterLevel(full));
    Games::TForm1& form = game.Form();
    for (int i = 0; i < 120; ++i) {
        form.DrawFrame(16); // landed
    }
    std::uint64_t frame = 0;
    for (auto _ : state) {
        const bool right = (frame++ / 100) % 2 == 0;
        dx::TDXInputStates held;
        held += right ? dx::isRight : dx::isLeft;
        form.DXInput.InjectStates(held);
        form.DrawFrame(16);
        benchmark::DoNotOptimize(form.DXDraw.Surface().Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["lines"] = Games::GameEngine->LineCount;
}
void BM_Frame_StarterLevel(benchmark::State& state) {
    StarterFrame(state, false);
}
BENCHMARK(BM_Frame_StarterLevel)->Unit(benchmark::kMicrosecond);
void BM_Frame_StarterLevel2001Lines(benchmark::State& state) {
    StarterFrame(state, true);
}
BENCHMARK(BM_Frame_StarterLevel2001Lines)->Unit(benchmark::kMicrosecond);

// One touch: the item's burst of 61 particles and its two dot layers, as the
// player's collision handler starts it. Timed over 151 items at a time; the
// items are made before and ended after, untimed.
void BM_Burst(benchmark::State& state) {
    Game game(/*withItems=*/false);
    Games::TForm1& form = game.Form();
    for (int i = 0; i < 60; ++i) {
        form.DrawFrame(16);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<Games::TBallSprite*> items = scene::ItemsOverTheView();
        state.ResumeTiming();
        for (Games::TBallSprite* item : items) {
            item->Burst();
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        for (Games::TBallSprite* item : items) {
            for (dx::TImageBatch* layer : item->DotLayers) {
                layer->Dead();
            }
            item->Dead();
        }
        form.DXSpriteEngine.Dead();
        state.ResumeTiming();
    }
    state.counters["bursts"] = Games::ItemSlotCount;
}
BENCHMARK(BM_Burst)->Unit(benchmark::kMicrosecond);

// Resident memory in KiB (what the kernel counts), after the allocator has
// given back what it holds free, so only memory in use counts.
double ResidentKiB() {
    ::malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024;
}

// The game with 151 items idle over the view, and then with every one of them
// bursting: how much the bursts add to the resident memory. Times the
// bursting frames.
void BM_Memory_AllItemsBursting(benchmark::State& state) {
    Game game(/*withItems=*/false);
    Games::TForm1& form = game.Form();
    const std::vector<Games::TBallSprite*> items = scene::ItemsOverTheView();
    for (int i = 0; i < 60; ++i) {
        form.DrawFrame(16);
    }
    const double idle = ResidentKiB();
    for (Games::TBallSprite* item : items) {
        item->Burst();
    }
    for (int i = 0; i < 10; ++i) {
        form.DrawFrame(16);
    }
    const double bursting = ResidentKiB();
    for (auto _ : state) {
        form.DrawFrame(16);
        benchmark::ClobberMemory();
        if (items[0]->BurstFrames >= Games::TBallSprite::BurstLength - 2) {
            for (Games::TBallSprite* item : items) {
                item->BurstFrames = 0;
            }
        }
    }
    state.counters["idle_KiB"] = idle;
    state.counters["bursting_KiB"] = bursting;
    state.counters["ratio"] = bursting / idle;
}
BENCHMARK(BM_Memory_AllItemsBursting)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return RunWithRatios(
        argc, argv,
        {{"ShippedLevel: frame", "BM_Frame_ShippedLevel", "BM_Floor_ShippedLevel"},
         {"AllItemsBursting: frame", "BM_Frame_AllItemsBursting", "BM_Floor_AllItemsBursting", 10},
         {"Starter level with 2001 lines: frame", "BM_Frame_StarterLevel2001Lines",
          "BM_Frame_StarterLevel", 1.2, false, "181 lines"}},
        {{"One burst", "BM_Burst", "", 1.0 / Games::ItemSlotCount, " us", 10},
         {"All items bursting: resident memory / idle game's", "BM_Memory_AllItemsBursting",
          "ratio", 1, "", 1.2}});
}
