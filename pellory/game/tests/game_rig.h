// SPDX-License-Identifier: GPL-3.0-or-later
// A whole game on the dummy video driver: a map written to a private working
// directory as "123.map", a deterministic random generator, a captured error
// box, a manual clock, and frames run through the real frame function with
// scripted input states.
#pragma once

#include "game_harness.h"
#include "games.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gametest {

/// One map record: end points, tile position and tile index.
using MapLine = MapRecord;

using harness::WriteMap;

/// A generator whose numbers a test can dictate. Queued values are handed out
/// first; after them a fixed-seed generator takes over. Every call is logged.
class ScriptedRandom : public Games::TRandomSource {
public:
    std::int32_t Random(std::int32_t n) override {
        Calls.push_back(n);
        if (!Queue.empty()) {
            const std::int32_t v = Queue.front();
            Queue.pop_front();
            EXPECT_TRUE(v >= 0 && v < n) << "queued " << v << " for Random(" << n << ")";
            return v;
        }
        return Fallback.Random(n);
    }
    void Randomize() override {
        ++Seedings;
        Calls.push_back(-1); // marks where the seeding happened
    }

    std::deque<std::int32_t> Queue;
    /// The n of every Random(n) in order; -1 stands for a Randomize().
    std::vector<std::int32_t> Calls;
    int Seedings = 0;
    Games::TLinearRandom Fallback{12345};
};

/// States held in one frame.
inline dx::TDXInputStates Held(std::initializer_list<dx::TDXInputState> s) {
    return dx::TDXInputStates(s);
}

/// A floor from (0, 1300) to (2000, 1300): the walker released at (160, 1206)
/// lands on it. Its tile is drawn far below the view.
inline const MapLine FlatFloor{0, 1300, 2000, 1300, 0, 5000, 0};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.emplace("game-test");
        Games::SetRandomSource(&random);
    }

    void TearDown() override {
        app.reset();
        Games::ResetModuleState();
        Games::SetRandomSource(nullptr);
        scratch_.reset();
    }

    /// Writes the map (none when nullopt), creates the window as the program
    /// does (FormCreate runs) and, unless told not to, makes the surface.
    void StartGame(const std::optional<std::vector<MapLine>>& map, bool makeSurface = true) {
        if (map) {
            WriteMap(scratch_->Path() / "123.map", *map);
        }
        app = std::make_unique<dx::TApplication>();
        app->ErrorBox = [this](const std::string& m) { errors.push_back(m); };
        app->CreateForm<Games::TForm1>(&Games::Form1);
        ASSERT_NE(Games::Form1, nullptr);
        form().DXTimer.SetClock(clock);
        if (makeSurface) {
            form().DXDraw.Initialize();
        }
    }

    /// Ends the game and starts afresh in a new working directory, as a new
    /// test would (for tables of cases that each need a game of their own).
    void Restart() {
        TearDown();
        errors.clear();
        random = ScriptedRandom{};
        SetUp();
    }

    Games::TForm1& form() { return *Games::Form1; }
    CEngine& engine() { return *Games::GameEngine; }
    dx::TDirectDrawSurface& backBuffer() { return form().DXDraw.Surface(); }

    /// One timer tick with these states held.
    void Frame(dx::TDXInputStates states = {}) {
        form().DXInput.InjectStates(states);
        form().DXTimerTimer(16);
    }
    void Frames(int n, dx::TDXInputStates states = {}) {
        for (int i = 0; i < n; ++i) {
            Frame(states);
        }
    }

    /// The sprites under the root, in creation order.
    template <class T> std::vector<T*> Sprites() {
        std::vector<T*> out;
        for (const auto& s : form().DXSpriteEngine.Engine()->Children()) {
            if (auto* t = dynamic_cast<T*>(s.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    Games::TPlayerSprite* player() {
        auto players = Sprites<Games::TPlayerSprite>();
        return players.size() == 1 ? players[0] : nullptr;
    }

    ScriptedRandom random;
    dx::TManualClock clock;
    std::vector<std::string> errors;
    std::unique_ptr<dx::TApplication> app;

private:
    std::optional<harness::TScratchDir> scratch_;
};

} // namespace gametest
