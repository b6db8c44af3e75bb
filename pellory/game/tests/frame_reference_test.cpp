// SPDX-License-Identifier: GPL-3.0-or-later
// Every frame of two recorded sequences, compared with the digests recorded
// from the plain (unhurried) frame code: what the back buffer shows and every
// particle offset of every burst, frame for frame. Anything that makes the
// frame faster must leave both unchanged.
//  - "burst": 151 items over the view all burst at once (9211 dots), run to
//    the end of the burst and past the freeing of every dot and item;
//  - "replay": the walk of the replay test over the level, items placed at
//    random from a fixed seed, some of them burst on the way.
// Both run on a copy of the level kept with the tests (data/frame-level.map),
// so a change to the shipped level does not move them.
//
// To record again (only after a change meant to alter the pixels): run with
// PELLORY_RECORD_FRAME_DIGESTS=path and copy that file to data/frame-digests.txt.
#include "burst_scene.h"
#include "game_rig.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using namespace gametest;

namespace {

const std::filesystem::path DataDir = PELLORY_TEST_DATA;

// FNV-1a, 64 bits.
struct Digest {
    std::uint64_t h = 1469598103934665603ull;
    void Add(const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h = (h ^ p[i]) * 1099511628211ull;
        }
    }
};

// The back buffer's 640 x 480 pixels, then every living burst's offsets in
// the sprite engine's creation order.
std::uint64_t FrameDigest(Games::TForm1& form) {
    Digest d;
    const dx::TDirectDrawSurface& s = form.DXDraw.Surface();
    for (int y = 0; y < s.Height(); ++y) {
        d.Add(reinterpret_cast<const std::uint8_t*>(s.Pixels()) +
                  static_cast<std::ptrdiff_t>(y) * s.Pitch(),
              static_cast<std::size_t>(s.Width()) * 2);
    }
    for (const auto& sprite : form.DXSpriteEngine.Engine()->Children()) {
        const auto* item = dynamic_cast<const Games::TBallSprite*>(sprite.get());
        if (item == nullptr || !item->Flash) {
            continue;
        }
        for (std::int32_t i = 0; i < item->Flash->PixelCount; ++i) {
            const TPixel* p = item->Flash->GetPixel(i);
            const std::int32_t xy[2] = {p->OffsetX, p->OffsetY};
            d.Add(xy, sizeof xy);
        }
    }
    return d.h;
}

// Numbers that open no item slot during the set-up, then a fixed sequence.
class BurstRandom : public Games::TRandomSource {
public:
    std::int32_t Random(std::int32_t n) override { return settingUp ? 0 : lcg.Random(n); }
    void Randomize() override {}
    bool settingUp = true;
    Games::TLinearRandom lcg{2024};
};

using Digests = std::map<std::string, std::vector<std::uint64_t>>;

Digests ReadDigests(const std::filesystem::path& file) {
    Digests out;
    std::ifstream in(file);
    std::string name;
    std::size_t frame = 0;
    std::string hex;
    while (in >> name >> frame >> hex) {
        auto& v = out[name];
        if (v.size() != frame) {
            ADD_FAILURE() << file << ": frames of " << name << " out of order at " << frame;
            return {};
        }
        v.push_back(std::stoull(hex, nullptr, 16));
    }
    return out;
}

class FrameReferenceTest : public GameTest {
protected:
    void StartOnFixtureLevel() {
        std::filesystem::copy_file(DataDir / "frame-level.map", "123.map");
        StartGame(std::nullopt);
        ASSERT_TRUE(errors.empty()) << errors.front();
    }

    // Compares (or, when recording, stores) the digests of one sequence.
    void Check(const std::string& name, const std::vector<std::uint64_t>& got) {
        if (const char* out = std::getenv("PELLORY_RECORD_FRAME_DIGESTS")) {
            std::ofstream file(out, std::ios::app);
            for (std::size_t i = 0; i < got.size(); ++i) {
                char hex[17];
                std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(got[i]));
                file << name << ' ' << i << ' ' << hex << '\n';
            }
            std::printf("recorded %zu frames of %s into %s\n", got.size(), name.c_str(), out);
            return;
        }
        const Digests all = ReadDigests(DataDir / "frame-digests.txt");
        const auto it = all.find(name);
        ASSERT_NE(it, all.end()) << "no digests recorded for " << name;
        ASSERT_EQ(got.size(), it->second.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], it->second[i]) << name << ": frame " << i << " differs";
        }
    }
};

} // namespace

TEST_F(FrameReferenceTest, AllItemsBurstingDrawsEveryFrameAsRecorded) {
    BurstRandom numbers;
    Games::SetRandomSource(&numbers);
    StartOnFixtureLevel();
    numbers.settingUp = false;
    std::vector<std::uint64_t> got;
    for (int i = 0; i < 60; ++i) {
        Frame();
        got.push_back(FrameDigest(form()));
    }
    scene::BurstEveryItemOverTheView();
    // The whole burst, the frame that frees it, and a few after.
    for (int i = 0; i < Games::TBallSprite::BurstLength + 5; ++i) {
        Frame();
        got.push_back(FrameDigest(form()));
    }
    EXPECT_EQ(form().DXSpriteEngine.Engine()->AllCount(), 1) << "only the player is left";
    Check("burst", got);
}

TEST_F(FrameReferenceTest, ReplayOverTheLevelDrawsEveryFrameAsRecorded) {
    StartOnFixtureLevel();
    const auto R = Held({dx::isRight});
    const auto RU = Held({dx::isRight, dx::isUp});
    const std::pair<dx::TDXInputStates, int> phases[] = {{{}, 30},  {R, 42}, {RU, 12},  {R, 90},
                                                         {RU, 20},  {R, 70}, {RU, 20},  {R, 57},
                                                         {{}, 140}, {R, 12}, {{}, 170}, {R, 40}};
    std::vector<std::uint64_t> got;
    int burstFrames = 0;
    for (const auto& [held, frames] : phases) {
        for (int i = 0; i < frames; ++i) {
            Frame(held);
            got.push_back(FrameDigest(form()));
            for (const auto* item : Sprites<Games::TBallSprite>()) {
                burstFrames += item->Flash != nullptr;
            }
        }
    }
    EXPECT_EQ(got.size(), 703u);
    EXPECT_GT(burstFrames, 151) << "the walk should burst some items";
    Check("replay", got);
}
