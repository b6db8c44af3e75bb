// SPDX-License-Identifier: GPL-3.0-or-later
// The player's sprite: one tick of the level engine per frame, the key flags
// for the next tick, the walking animation and the collision sweep.
#include "game_events.h"
#include "game_sound.h"
#include "games.h"

#include "game_constants.h"
#include "journey_game.h"

namespace Games {

namespace {

constexpr std::int64_t FootX = pellory::WalkerFootX;
constexpr std::int64_t FootY = pellory::WalkerFootY;
// A walking step shows for this many frames plus one.
constexpr std::int32_t AnimTicksPerStep = 5;
// Frames off the ground after which meeting it again is a landing: the
// moment of air between two tiles of a slope is not.
constexpr std::int32_t LandingAirFrames = 6;

bool IsMoverLine(const CEngine& Engine, std::int32_t Line) {
    if (Line < 0) {
        return false;
    }
    for (std::int32_t i = 0; i < Engine.MoverCount; ++i) {
        if (Engine.Movers[static_cast<std::size_t>(i)] != nullptr &&
            Engine.Movers[static_cast<std::size_t>(i)]->LineIndex == Line) {
            return true;
        }
    }
    return false;
}

} // namespace

void TPlayerSprite::DoMove(int MoveCount) {
    // With the animation settings left at 0 this only zeroes AnimPos; it is
    // set again below.
    dx::TImageSprite::DoMove(MoveCount);
    if (GameEngine == nullptr) {
        return;
    }
    CEngine& engine = *GameEngine;
    const bool wasJumping = engine.Jumping;
    const std::int32_t wasStanding = engine.StandLine;
    // Steps with the key flags set at the end of the previous frame: input
    // reaches the walker's motion one frame after it is read.
    pellory::StepFrame(engine, CameraX, CameraY);
    RaiseMotionEvents(engine, wasJumping, wasStanding);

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

void TPlayerSprite::RaiseMotionEvents(const CEngine& Engine, bool WasJumping,
                                      std::int32_t WasStanding) {
    if (Engine.Jumping && !WasJumping) {
        RaiseGameEvent(TGameEvent::Jump);
    }
    const bool ontoMover = Engine.StandLine != WasStanding && IsMoverLine(Engine, Engine.StandLine);
    if (!Engine.OnGround) {
        ++AirFrames;
        return;
    }
    if (ontoMover) {
        RaiseGameEvent(TGameEvent::Board);
    } else if (AirFrames >= LandingAirFrames) {
        RaiseGameEvent(TGameEvent::Land);
    }
    AirFrames = 0;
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
