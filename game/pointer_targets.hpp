// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <vector>

#include "console/cell_rect.hpp"
#include "console/pointer_pad.hpp"
#include "model/game_state.hpp"

namespace noughts {

// The targets of the move prompt: each square's compartment of the grid, found from the
// screen position of its mark (cellRow, cellCol), types the square's digit and Enter, as the
// keys would. Taken squares included: a click on one answers as typing its digit does.
std::vector<PointerTarget> SquareTargets(const GameState& state);

// The target of a pause for any key: a click anywhere on the screen is Enter, and the
// pause's own text, `lit`, lights while it is held.
std::vector<PointerTarget> AnyKeyTarget(CellRect lit);

// The cells that a text of `length` characters takes, written from (row, column) on one row.
CellRect TextCells(int row, int column, int length);

}  // namespace noughts
