// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string_view>

#include "model/game_state.hpp"
#include "model/strength.hpp"

namespace noughts::test {

// Puts the board of `digits` into the state: nine digits, squares 1..9, '0' Empty,
// '1' PlayerMark, '2' ComputerMark. The move count follows the marks.
void SetBoard(GameState& state, std::string_view digits);

// A game state with the built-in tables, the board of `digits` and the strength `level`.
GameState MakeState(std::string_view digits, Strength level = Strength::Unbeatable);

}  // namespace noughts::test
