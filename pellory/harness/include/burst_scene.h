// SPDX-License-Identifier: GPL-3.0-or-later
// The busiest frame the game can have: all 151 items on a grid over the view,
// burst in the same frame (9211 dots flying). The frame benchmark times it
// and the pixel reference pins it, so both build it here.
#pragma once

#include "games.h"

#include <vector>

namespace scene {

/// Makes the 151 items at grid slots over the current view, idle. Returns
/// them in order.
inline std::vector<Games::TBallSprite*> ItemsOverTheView() {
    std::vector<Games::TBallSprite*> items;
    for (int j = 0; j < Games::ItemSlotCount; ++j) {
        const Games::TPoint slot{Games::CameraX + 20 + (j % 16) * 38,
                                 Games::CameraY + 40 + (j / 16) * 42};
        items.push_back(Games::CreateItem(slot));
    }
    return items;
}

/// Makes the items over the view and bursts each, as the player's collision
/// handler does on a touch. Returns them in order.
inline std::vector<Games::TBallSprite*> BurstEveryItemOverTheView() {
    std::vector<Games::TBallSprite*> items = ItemsOverTheView();
    for (Games::TBallSprite* item : items) {
        item->Burst();
    }
    return items;
}

} // namespace scene
