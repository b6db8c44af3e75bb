// SPDX-License-Identifier: GPL-3.0-or-later
// The player's sprite: one tick of the level engine per frame, the key flags
// for the next tick, the walking animation and the collision sweep.
#include "games.h"

#include "game_constants.h"
#include "journey_game.h"

namespace Games {

namespace {

constexpr std::int64_t FootX = pellory::WalkerFootX;
constexpr std::int64_t FootY = pellory::WalkerFootY;
// A walking step shows for this many frames plus one.
constexpr std::int32_t AnimTicksPerStep = 5;

} // namespace

void TPlayerSprite::DoMove(int MoveCount) {
    // With the animation settings left at 0 this only zeroes AnimPos; it is
    // set again below.
    dx::TImageSprite::DoMove(MoveCount);
    if (GameEngine == nullptr) {
        return;
    }
    CEngine& engine = *GameEngine;
    // Steps with the key flags set at the end of the previous frame: input
    // reaches the walker's motion one frame after it is read.
    pellory::StepFrame(engine, CameraX, CameraY);

    const pellory::FrameKeys keys =
        KeysOf(Form1 != nullptr ? Form1->DXInput.States : dx::TDXInputStates{});
    pellory::HoldKeys(engine, keys);
    if (keys.Right()) {
        if (++AnimTick > AnimTicksPerStep) {
            AnimTick = 0;
            --AnimFrame;
        }
        if (AnimFrame > 4) {
            AnimFrame = 0;
        }
        if (AnimFrame < 0) {
            AnimFrame = 4;
        }
    }
    // Both directions held: both rules run, and the left one wins the picture.
    if (keys.Left()) {
        if (++AnimTick > AnimTicksPerStep) {
            AnimTick = 0;
            ++AnimFrame;
        }
        if (AnimFrame > 9) {
            AnimFrame = 5;
        }
        if (AnimFrame < 5) {
            AnimFrame = 9;
        }
    }
    if (!keys.Any()) {
        if (AnimFrame >= 0 && AnimFrame <= 4) {
            AnimFrame = 0;
        } else if (AnimFrame >= 5 && AnimFrame <= 9) {
            AnimFrame = 5;
        }
    }

    // Wider than 32 bits so a walker saturated at the edge of the plane
    // cannot overflow; in the level's range the result is the same.
    X = static_cast<double>(engine.WalkerX - FootX - CameraX);
    Y = static_cast<double>(engine.WalkerY - FootY - CameraY);
    AnimPos = AnimFrame;

    Collision();
}

pellory::FrameKeys KeysOf(const dx::TDXInputStates& States) {
    return {States.Contains(dx::isLeft), States.Contains(dx::isRight), States.Contains(dx::isUp)};
}

dx::TDXInputStates StatesOf(pellory::FrameKeys Keys) {
    dx::TDXInputStates states;
    if (Keys.Left()) {
        states += dx::isLeft;
    }
    if (Keys.Right()) {
        states += dx::isRight;
    }
    if (Keys.Jump()) {
        states += dx::isUp;
    }
    return states;
}

void TPlayerSprite::DoCollision(dx::TSprite* Sprite, bool& Done) {
    // Dots of a burst are reported too; only items react. In the journey the
    // flag and the posts answer as well.
    if (auto* item = dynamic_cast<TBallSprite*>(Sprite)) {
        item->Burst();
        if (Form1 != nullptr && Form1->Journey) {
            Form1->Journey->FruitTouched();
        }
    } else if (Form1 != nullptr && Form1->Journey) {
        if (dynamic_cast<TFlagSprite*>(Sprite) != nullptr) {
            Form1->Journey->FlagTouched();
        } else if (auto* post = dynamic_cast<TPostSprite*>(Sprite)) {
            Form1->Journey->PostTouched(*post);
        }
    }
    Done = false;
}

} // namespace Games
