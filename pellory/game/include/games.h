// SPDX-License-Identifier: GPL-3.0-or-later
// Games, TForm1, FormCreate, DXTimerTimer and the component names are kept from the original
// design.
//
// The platformer itself: the main window with its components, the set-up of
// the level and the frame, the player's sprite and the collectible items.
//
// Screen coordinates are level pixels minus (CameraX, CameraY), the view's
// top-left corner, which the player's move writes once per frame. Items move
// before the player, so they are placed with the camera of the previous frame.
#pragma once

#include "dxclass.h"
#include "dxdraws.h"
#include "dxinput.h"
#include "dxsprite.h"
#include "engine.h"
#include "explotion.h"
#include "game_frame.h"
#include "random.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Games {

class TJourney;

/// A level position in pixels.
struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    bool operator==(const TPoint&) const = default;
};

/// The main window and its seven components, in their stored order.
class TForm1 : public dx::TDXForm {
public:
    /// Builds the window from its stored description: caption, placement,
    /// surface options, the three image lists and the key bindings.
    TForm1();
    ~TForm1() override;

    dx::TDXDraw DXDraw{this};
    dx::TDXImageList BSpr{&DXDraw};
    dx::TDXSpriteEngine DXSpriteEngine{&DXDraw};
    dx::TDXTimer DXTimer{this};
    dx::TDXImageList PSpr{&DXDraw};
    dx::TDXInput DXInput{this};
    dx::TDXImageList TSpr{&DXDraw};
    /// The journey's pictures (flag, posts, screens); not one of the stored
    /// components.
    dx::TDXImageList JSpr{&DXDraw};

    /// Set-up: the level engine, "123.map", the platforms, the items and the
    /// player. An error (a missing map) skips the rest and reaches the error box.
    /// In the journey (JourneyMode) it opens the chooser instead.
    void FormCreate();
    /// Esc closes the window; Alt+Enter switches between window and full screen;
    /// R starts the level again. In the journey the journey answers first.
    void FormKeyDown(dx::Word& Key, dx::TShiftState Shift);
    /// One frame: DrawFrame, then present the back buffer.
    void DXTimerTimer(int LagCount);
    void DXDrawInitializing();
    void DXDrawInitialize();
    void DXDrawFinalize();

    /// Every step of a frame up to presenting: input, clear, the sprite passes,
    /// the tiles and the text display. Returns false, having done nothing at
    /// all, when the surface cannot draw now.
    bool DrawFrame(int LagCount);
    /// Releases the surface and makes it again in the other mode.
    void ToggleFullScreen();

    /// The level's part of FormCreate: a fresh engine with MapPath loaded
    /// (or MapBytes, when given), the walker at its start, the replay's first
    /// keys, the items (PlaceItems, or the journey's placement when given)
    /// and the player last.
    void SetUpLevel(const std::vector<std::uint8_t>* MapBytes = nullptr,
                    const std::function<void()>& PlaceJourneyItems = {});
    /// Every sprite gone and the level set up again from its map.
    void RestartLevel();
    /// Hands the next replay keys to the input, if a replay is playing.
    void InjectReplayKeys();
    /// Clears the back buffer, runs the sprite passes (only the draw pass
    /// unless Move) and draws the tiles near the view over the sprites.
    void DrawLevel(int LagCount, bool Move);
    /// The red text display of the plain game.
    void DrawStatus();

    /// The journey, in journey mode; null in the plain game.
    std::unique_ptr<TJourney> Journey;
};

/// The walking figure: drives the level engine once per frame and bursts the
/// items it touches.
class TPlayerSprite : public dx::TImageSprite {
public:
    explicit TPlayerSprite(dx::TSprite* Parent) : dx::TImageSprite(Parent) {}

    /// Frames counted towards the next step of the walking animation (0..5).
    std::int32_t AnimTick = 0;
    /// Pattern shown: 0..4 facing right, 5..9 facing left.
    std::int32_t AnimFrame = 0;

    /// Frames the walker has been off the ground (for the landing's sound).
    std::int32_t AirFrames = 0;

    void DoCollision(dx::TSprite* Sprite, bool& Done) override;
    void DoMove(int MoveCount) override;

private:
    /// Jump, Land and Board for the tick just stepped.
    void RaiseMotionEvents(const CEngine& Engine, bool WasJumping, std::int32_t WasStanding);
};

/// A collectible item: animates in place until the player touches it, then
/// bursts into 61 dots for 151 frames and disappears.
class TBallSprite : public dx::TImageSprite {
public:
    static constexpr int ParticleCount = 61;
    /// The burst lasts this many frames after the frame of the touch.
    static constexpr int BurstLength = 151;

    explicit TBallSprite(dx::TSprite* Parent);
    ~TBallSprite() override;

    std::int32_t IdleFrame = 0; ///< pattern shown while idle
    std::int32_t Kind = 0;      ///< 0: looping cherries (TSpr 0), 1: back-and-forth apple (TSpr 1)
    std::int32_t IdleStep = 1;  ///< direction of the back-and-forth animation
    std::int32_t BurstFrames = 0;
    std::unique_ptr<TFlash> Flash; ///< the burst's particles, while bursting
    /// One dot per particle, each in the layer of its depth.
    std::array<dx::TBatchImage*, ParticleCount> ParticleSprites{};
    /// The dots' two depths, -2 and -1, as one batch sprite each (owned by
    /// the sprite engine): a burst's dots are drawn just as 61 image sprites
    /// of those depths would be, without 61 sprites in every pass.
    std::array<dx::TImageBatch*, 2> DotLayers{};
    std::int32_t IdleTick = 0; ///< frames since the last idle step
    long double LevelX = 0;    ///< top-left corner in level pixels; never changes
    long double LevelY = 0;

    void DoMove(int MoveCount) override;
    /// Stops the item being collidable and throws out its particle dots.
    void Burst();
};

// ---------------------------------------------------------------------------
// Module state

inline constexpr int ItemSlotCount = 151;

extern TForm1* Form1;
/// The level engine; made by FormCreate, kept until the program ends.
extern CEngine* GameEngine;
/// Top-left corner of the view in level pixels, written by the player's move.
extern std::int32_t CameraX;
extern std::int32_t CameraY;
/// Where the items stand; filled while FormCreate places them.
extern std::array<TPoint, ItemSlotCount> ItemSlots;
/// The map FormCreate loads: pellory::DefaultMapName (from the working
/// directory) unless the program chose another file.
extern std::string MapPath;
/// Where FormCreate puts the walker instead of the usual start (pellory
/// --start X,Y); nothing means the usual start.
extern std::optional<TPoint> WalkerStart;
/// The keys of a frame from the input's states (right, left, up), and back.
pellory::FrameKeys KeysOf(const dx::TDXInputStates& States);
dx::TDXInputStates StatesOf(pellory::FrameKeys Keys);
/// Keys played from the first frame instead of the player's (pellory
/// --replay, the reach library's routes as they are): the walker's Step in
/// frame N moves with ReplayKeys[N]. When they run out the player steers again.
extern std::vector<pellory::FrameKeys> ReplayKeys;
/// The next of ReplayKeys to hand to the input (set by FormCreate).
extern std::size_t ReplayNext;
/// Shown by the text display after "S: ", "H: " and "A: ". Nothing changes them.
extern std::int32_t StatusS;
extern std::int32_t StatusH;
extern long double StatusA;
/// pellory --journey: FormCreate opens the journey of JourneyFolder, its
/// records in JourneyProgressFile, at level JourneyLevel (1-based) when set.
extern bool JourneyMode;
extern std::string JourneyFolder;
extern std::string JourneyProgressFile;
extern std::optional<int> JourneyLevel;

/// Frees the level engine and puts every module variable back to its value
/// at start, so a test can make a fresh game in the same process.
void ResetModuleState();

/// The placement step of FormCreate: chooses ItemSlots from the floor lines
/// of GameEngine and makes one item per slot used. Returns how many it made.
int PlaceItems();
/// Makes the item of one slot as a child of the sprite engine's root.
TBallSprite* CreateItem(const TPoint& Slot);

/// A long double in the general form with up to 15 significant digits.
std::string ExtendedToText(long double Value);

/// Loads BSpr, PSpr and TSpr with the game's pictures and the key bindings
/// into DXInput (the form's stored data).
void LoadStoredData(TForm1& Form);

} // namespace Games
