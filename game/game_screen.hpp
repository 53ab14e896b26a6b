// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/console.hpp"
#include "game/game_context.hpp"
#include "game/stage.hpp"
#include "model/game_state.hpp"

namespace noughts {

// Clears the screen and draws the grid, the score boxes and the cell labels 1 to 9.
// Next: AskStarter.
Stage StartGame(GameContext& context);

// Draws both score boxes on rows 1 to 3 with the current points. Leaves the colours at
// 10 on 6 and the cursor at the start of row 4.
void DrawScoreboard(const GameState& state, Console& console);

// Asks who starts until 0, 1 or 2 is given: 0 ends the program; 1 and 2 set moveCount to 0.
// Next: PlayerTurn (1) or ComputerTurn (2).
Stage AskStarter(GameContext& context);

}  // namespace noughts
