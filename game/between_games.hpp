// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/game_context.hpp"
#include "game/stage.hpp"

namespace noughts {

// Clears the board for the next game, undoes a fall-back of the Unbeatable strength, shows
// the score and waits for one key: "c" or "C" changes the level, "0" also zeroes the score,
// Escape ends the program, any other key starts the next game at the same level.
// Next: SelectLevel or StartGame.
Stage BetweenGames(GameContext& context);

}  // namespace noughts
