// SPDX-License-Identifier: GPL-3.0-or-later
// Collectible items: where they are placed, their idle animations, and the
// particle burst that follows a touch.
#include "game_events.h"
#include "games.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace Games {

namespace {

// An item's top-left corner stands this far above its line's tile position;
// being 24 pixels high, it overlaps the tile's top by 2.
constexpr std::int64_t ItemRaise = 22;
// One idle step lasts this many frames plus one.
constexpr std::int32_t IdleTicksPerStep = 5;
// Patterns of the idle sheets: "T1" loops 0..6, "Apple" swings 0..7.
constexpr std::int32_t LastIdleFrame = 6;
// Pictures in TSpr.
constexpr int BurstPicture = 4;
constexpr int FirstDotPicture = 2;

std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The whole number v holds, when it holds one within +-2^40. Rounded in the
// current mode (to nearest), which leaves a whole number as it is, so the
// test needs no switch of the x87 control word, as a truncating cast would.
std::optional<std::int64_t> WholeValue(long double v) {
    constexpr long double Limit = 1LL << 40;
    if (!(v > -Limit && v < Limit)) {
        return std::nullopt;
    }
    const long long r = llrintl(v);
    if (static_cast<long double>(r) != v) {
        return std::nullopt;
    }
    return r;
}

} // namespace

int PlaceItems() {
    int k = -1;
    Randomize();
    for (std::int32_t i = 0; i < GameEngine->LineCount; ++i) {
        const CLine* line = GameEngine->GetLine(i);
        if (line->IsWall) {
            continue; // no number is drawn for a wall
        }
        // 3 chances in 25 that a floor line opens the next slot.
        const std::int32_t r = Random(25);
        if (r == 15 || r == 16 || r == 17) {
            ++k;
        }
        if (k > ItemSlotCount - 1) {
            k = ItemSlotCount - 1;
        }
        // Every floor line overwrites the current slot, so a slot ends up on
        // the last floor line before the next one opens.
        if (k >= 0) {
            ItemSlots[static_cast<std::size_t>(k)] = {line->TileX,
                                                      Saturate(line->TileY - ItemRaise)};
        }
    }
    Randomize();
    for (int j = 0; j <= k; ++j) {
        CreateItem(ItemSlots[static_cast<std::size_t>(j)]);
    }
    return k + 1;
}

TBallSprite* CreateItem(const TPoint& Slot) {
    auto* item = dx::CreateSprite<TBallSprite>(Form1->DXSpriteEngine.Engine());
    item->Kind = Random(2);
    // Kind 1 starts one frame further on, so its first step comes a frame sooner.
    item->IdleTick = item->Kind;
    item->Image = &Form1->TSpr.Items[item->Kind];
    item->IdleStep = 1;
    item->Z = 0;
    item->Width = item->Image->Width();
    item->Height = item->Image->Height();
    item->X = Slot.X;
    item->Y = Slot.Y;
    item->IdleFrame = Random(7);
    item->LevelX = Slot.X;
    item->LevelY = Slot.Y;
    return item;
}

TBallSprite::TBallSprite(dx::TSprite* Parent) : dx::TImageSprite(Parent) {}

TBallSprite::~TBallSprite() = default;

void TBallSprite::DoMove(int MoveCount) {
    dx::TImageSprite::DoMove(MoveCount);
    if (Collisioned) {
        if (++IdleTick > IdleTicksPerStep) {
            IdleFrame += Kind == 1 ? IdleStep : 1;
            IdleTick = 0;
        }
        if (Kind == 1) {
            // Turned back at both ends: 7 shows for one step, and 0 for two
            // because the step to -1 becomes 0.
            if (IdleFrame < 0) {
                IdleFrame = 0;
                IdleStep = 1;
            }
            if (IdleFrame > LastIdleFrame) {
                IdleStep = -1;
            }
        } else {
            if (IdleFrame < 0) {
                IdleFrame = 0;
            }
            if (IdleFrame > LastIdleFrame) {
                IdleFrame = 0;
            }
        }
        AnimPos = IdleFrame;
    }

    // The items move before the player, so this is the previous frame's camera.
    X = static_cast<double>(LevelX - CameraX);
    Y = static_cast<double>(LevelY - CameraY);

    if (!Collisioned && Flash) {
        ++BurstFrames;
        Flash->Advance();
        // Whole level positions (as the slots give them) make every sum below
        // exact, so it is done in integers; any other position takes the
        // extended-precision sums in their order.
        const std::optional<std::int64_t> wholeX = WholeValue(LevelX);
        const std::optional<std::int64_t> wholeY = WholeValue(LevelY);
        const bool whole = wholeX && wholeY;
        const std::int64_t originX = whole ? *wholeX - CameraX : 0;
        const std::int64_t originY = whole ? *wholeY - CameraY : 0;
        for (int i = 0; i < ParticleCount; ++i) {
            const TPixel* p = Flash->GetPixel(i);
            dx::TBatchImage* dot = ParticleSprites[static_cast<std::size_t>(i)];
            // Offsets are tenths of a pixel, truncated toward zero; up is
            // positive, so it moves the dot up the screen. The origin is the
            // item's top-left corner.
            if (whole) {
                dot->X = dx::PixelOf(static_cast<long long>(p->OffsetX / 10 + originX));
                dot->Y = dx::PixelOf(static_cast<long long>(originY - p->OffsetY / 10));
                continue;
            }
            dot->X = dx::PixelOf(
                static_cast<double>(static_cast<long double>(p->OffsetX / 10) + LevelX - CameraX));
            dot->Y = dx::PixelOf(
                static_cast<double>(LevelY - static_cast<long double>(p->OffsetY / 10) - CameraY));
        }
        if (BurstFrames > BurstLength - 1) {
            // Still drawn in this frame; freed at the start of the next.
            Flash.reset();
            for (dx::TImageBatch* layer : DotLayers) {
                layer->Dead();
            }
            Dead();
        }
    }
}

void TBallSprite::Burst() {
    // The sweep skips items that are no longer collidable, so this runs once.
    if (!Collisioned) {
        return;
    }
    Collisioned = false;
    RaiseGameEvent(TGameEvent::Burst);
    // The 5 x 5 dot keeps the 24 x 24 box, so it shows 9 pixels in.
    Image = &Form1->TSpr.Items[BurstPicture];
    Flash = std::make_unique<TFlash>();
    for (int i = 0; i < ParticleCount; ++i) {
        const long double speed = Random(150) + 20;
        // Degrees divided by pi, not turned into radians: the 360 values
        // spread over about 18 turns, which still points every way.
        const long double angle = Random(360) / std::numbers::pi_v<long double>;
        Flash->AddPixel(speed, angle);
        TPixel* p = Flash->GetPixel(i);
        p->SetGravity(Random(8) + 3);
        p->SetImageIndex(Random(3) + FirstDotPicture);
        p->SetLifetime(30);
    }
    Flash->SetTimeStep(0.1L);
    // Behind the player and the items: depth -2 or -1, a layer each. The
    // dots have no size: a picture is centred on its dot's point and drawn
    // only while the point is on screen. The player reacts to items alone,
    // so no sweep visits the dots.
    dx::TSprite* root = Form1->DXSpriteEngine.Engine();
    for (int z = 0; z < 2; ++z) {
        DotLayers[static_cast<std::size_t>(z)] =
            dx::CreateSprite<dx::TImageBatch>(root, ParticleCount);
        DotLayers[static_cast<std::size_t>(z)]->Z = z - 2;
    }
    for (int i = 0; i < ParticleCount; ++i) {
        dx::TImageBatch* layer = DotLayers[static_cast<std::size_t>(Random(2))];
        ParticleSprites[static_cast<std::size_t>(i)] =
            &layer->Add(&Form1->TSpr.Items[Flash->GetPixel(i)->ImageIndex]);
    }
}

} // namespace Games
