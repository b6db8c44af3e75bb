// SPDX-License-Identifier: GPL-3.0-or-later
// How the game sets up its level engine, from the numbers in game_constants.h:
// the walker put at its start before the map loads, then the speeds, the
// level's extent, the view and the platforms. Everything that runs the engine
// as the game does calls these two.
#pragma once

#include "engine.h"
#include "game_constants.h"

namespace pellory {

/// Puts the walker at its start. The game does this before it loads the map.
inline void PlaceWalkerAtStart(CEngine& Engine) {
    Engine.WalkerX = StartX;
    Engine.WalkerY = StartY;
}

/// Everything the game sets after the map is loaded: speeds, the level's
/// extent, the view and the platforms. A platform whose line the map lacks
/// is left out, since a mover shifts its line without checking it exists.
inline void ConfigureEngine(CEngine& Engine) {
    Engine.VerticalStep = VerticalStep;
    Engine.WalkSpeed = WalkSpeed;
    Engine.MeasureLevel();
    Engine.ViewWidth = ViewWidth;
    Engine.ViewHeight = ViewHeight;
    for (const MoverSetting& m : MoverSettings) {
        if (m.LineIndex < Engine.LineCount) {
            Engine.AddMover(m.LineIndex, m.MoveX, m.MoveY, m.RangeX, m.RangeY, m.AutoStart,
                            m.YFollowsMove);
        }
    }
}

} // namespace pellory
