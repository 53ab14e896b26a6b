// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "model/game_state.hpp"

namespace noughts {

// Looks for a line of three cells that all hold `mark`: lineFound becomes 1 or 0, and a
// complete line's squares go into winCells. Every line is examined, in lineTable order, so
// when one mark completes two lines winCells holds the later one. Changes neither the board
// nor the screen.
void CheckLines(GameState& state, CellValue mark);

}  // namespace noughts
