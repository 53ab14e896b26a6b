// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "model/game_state.hpp"
#include "player/square_picker.hpp"

namespace noughts {

// The computer's choice of square at each strength. Each returns an Empty square; the board
// must hold at least one.

// Weak: a random empty square.
int ChooseWeak(const GameState& state, SquarePicker& picker);

// Medium: complete an own line of two, else block the player's, else as Weak.
int ChooseMedium(const GameState& state, SquarePicker& picker);

// Of line `line` (1..8 of lineTable), which holds exactly two marks of one side: its
// remaining square when that cell is Empty, nothing when it holds the other side's mark.
std::optional<int> TakeOpenCell(const GameState& state, int line);

// Unbeatable: the position book, in canonical orientation; falls back to Medium play for
// the rest of the game when the book has no entry. May set firstOffCentre, level and
// levelRestorePending.
int ChooseUnbeatable(GameState& state, SquarePicker& picker);

}  // namespace noughts
