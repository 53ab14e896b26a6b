// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "model/game_state.hpp"

namespace noughts {

// The rule that fixes the orientation of the board for the position book: at strength
// Unbeatable the first square other than the centre that is marked in a game, by either
// side, becomes firstOffCentre for the rest of the game. Called after each mark of the
// player and after each pick of the Unbeatable chooser.
void RecordFirstOffCentre(GameState& state, int square);

}  // namespace noughts
