// SPDX-License-Identifier: GPL-3.0-or-later
// One whole frame of the game (input, clear, sprite passes, tiles, text; not
// the present) through the real frame function on the dummy video driver:
//  - on the shipped level, as the game starts;
//  - with all 151 items bursting at once in view (9211 dots).
// Each is set against its memory floor, measured in the same run: a memset of
// the back buffer plus a memcpy of as many bytes as the frame's pictures cover
// (clipped pattern areas of every drawn sprite and tile, 2 bytes a pixel).
//
// Build in Release and run build/<dir>/bench/bench_game. The level is read
// from ../pellory/123.map beside the executable's folder, or from
// $PELLORY_LEVEL_MAP.
#include "burst_scene.h"
#include "game_harness.h"
#include "games.h"

#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
    explicit Game(bool withItems) : level_(fs::absolute(LevelMap())), dir_("bench") {
        fs::copy_file(level_, dir_.Path() / "123.map", fs::copy_options::overwrite_existing);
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

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    return RunWithRatios(argc, argv,
                         {{"ShippedLevel: frame", "BM_Frame_ShippedLevel", "BM_Floor_ShippedLevel"},
                          {"AllItemsBursting: frame", "BM_Frame_AllItemsBursting",
                           "BM_Floor_AllItemsBursting", 10}});
}
