// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/game_context.hpp"
#include "game/stage.hpp"

namespace noughts {

// The winning line blinks, the banner sweeps across row 14 with 64 tones, and the winner
// gets a point. Each reads winCells as the last CheckLines left it. Next: BetweenGames.
Stage ShowPlayerWin(GameContext& context);
Stage ShowComputerWin(GameContext& context);

// All nine marks blink, read back from the screen, "D R A W !" stands on row 14, and each
// side gets half a point. Next: BetweenGames.
Stage ShowDraw(GameContext& context);

}  // namespace noughts
