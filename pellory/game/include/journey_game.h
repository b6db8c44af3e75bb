// SPDX-License-Identifier: GPL-3.0-or-later
// The journey: the levels of the game's journey folder played one after
// another. A mode of the same window and frame: the chooser, a level with
// its flag, posts and the maker's fruit, the pause and results screens, and
// the player's records. The plain game (pellory, pellory MAP) never makes
// one of these.
#pragma once

#include "dxsprite.h"
#include "finishable.h"
#include "journey_level.h"
#include "journey_progress.h"
#include "reach.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Games {

class TForm1;

/// The exit's flag: waves in place at its level position until touched.
class TFlagSprite : public dx::TImageSprite {
public:
    explicit TFlagSprite(dx::TSprite* Parent) : dx::TImageSprite(Parent) {}
    std::int32_t LevelX = 0; ///< top-left corner in level pixels
    std::int32_t LevelY = 0;
    std::int32_t Tick = 0;
    void DoMove(int MoveCount) override;
};

/// A checkpoint's post: dark until the walker touches it, then lit.
class TPostSprite : public dx::TImageSprite {
public:
    explicit TPostSprite(dx::TSprite* Parent) : dx::TImageSprite(Parent) {}
    int Index = 0;
    bool Lit = false;
    std::int32_t LevelX = 0;
    std::int32_t LevelY = 0;
    void DoMove(int MoveCount) override;
};

/// A command of the menus, from a key or a pad.
enum class TMenuKey { Up, Down, Left, Right, Choose, Back };

class TJourney {
public:
    enum class TScreen { Chooser, Playing, Paused, Results };
    enum class TPauseChoice { Resume, Restart, Sound, Levels, Quit };

    /// Frames the walker stays away after a fall or R before it comes back.
    static constexpr int RespawnMoment = 45;

    TJourney(TForm1& Form, std::filesystem::path Folder, std::filesystem::path ProgressFile);
    ~TJourney();
    TJourney(const TJourney&) = delete;
    TJourney& operator=(const TJourney&) = delete;

    /// Lists the levels and reads the records, then shows the chooser, or
    /// plays level Level (1-based) at once when one is given.
    void Open(std::optional<int> Level);
    /// A key went down (Windows virtual-key code); false when the journey
    /// does not use it.
    bool KeyDown(int Key);
    /// The whole frame for the current screen, up to presenting.
    void DrawFrame(int LagCount);

    // What the sprites report during the move pass.
    void FlagTouched() { flagTouched_ = true; }
    void PostTouched(TPostSprite& Post);
    void FruitTouched() { ++Fruit; }

    /// Waits for a record being written (the end of the program, tests).
    void FinishSaving();
    /// The still screens (chooser, pause, results) are drawn once and then
    /// copied until something on them changes; this draws the next afresh.
    void Redraw() { stillValid_ = false; }

    // The state, readable by tests.
    TScreen Screen = TScreen::Chooser;
    std::vector<journey::JourneyEntry> Levels;
    journey::Progress Records;
    std::filesystem::path ProgressFile;
    std::size_t Choice = 0;  ///< the chooser's row
    int PauseRow = 0;        ///< the pause screen's row
    std::size_t Current = 0; ///< the level played
    std::int64_t Frames = 0; ///< frames of the level so far
    int Fruit = 0;
    int Falls = 0;
    int LitPost = -1;     ///< the checkpoint the walker comes back to, -1 the start
    int RespawnLeft = 0;  ///< frames of the moment after a fall still to go
    bool FellOut = false; ///< the moment is a fall (else R)
    journey::FinishOutcome LastFinish;
    std::int64_t LastPar = -1; ///< the par of the finished level (the check's route)
    std::string SaveError;     ///< the last record that could not be written

    /// Starts level Index afresh (it must be playable).
    void StartLevel(std::size_t Index);
    bool Playable(std::size_t Index) const;
    void Menu(TMenuKey Key);

private:
    void PlayFrame(int LagCount);
    void Finish();
    void StartRespawn(bool Fell);
    void Respawn();
    void ToChooser();
    void SaveRecords();
    void DrawHud();
    void DrawChooser();
    void DrawPause();
    void DrawResults();
    void Banner(const std::string& Text);
    void ReadPad();

    // Draws a still screen, or copies the last picture of it.
    template <class F> void Still(F&& Draw);

    TForm1& form_;
    std::filesystem::path folder_;
    std::vector<std::uint16_t> still_; // the last still screen's pixels
    bool stillValid_ = false;
    std::optional<reach::Snapshot> start_;
    std::vector<TPostSprite*> posts_;
    bool flagTouched_ = false;
    bool keyThisFrame_ = false;
    std::uint64_t padHeld_ = 0;
    std::thread saver_;
    // The current level's par: the reach search's route to the flag, worked
    // out beside the game while the level is played.
    std::future<std::int64_t> par_;
    std::atomic<bool> stopPar_{false};
};

} // namespace Games
