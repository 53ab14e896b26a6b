// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <string_view>

#include "model/game_state.hpp"
#include "player/square_picker.hpp"

namespace noughts {

// The board as nine digits, squares 1..9: '0' Empty, '1' PlayerMark, '2' ComputerMark.
std::string BoardKey(const GameState& state);

// `text` (nine characters, one per square) reordered through row firstOffCentre of
// symmetryTable: character k of the result is character symmetryTable(f, k) of `text`.
// firstOffCentre must not be 0. Three applications undo one.
std::string Canonicalise(const GameState& state, std::string_view text);

// The book has no entry for the board: Medium play for the rest of the game (level becomes
// Medium, with levelRestorePending 1 so that the game after it is Unbeatable again), starting
// with this move.
int FallBackToMedium(GameState& state, SquarePicker& picker);

}  // namespace noughts
