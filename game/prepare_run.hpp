// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/console.hpp"
#include "model/game_state.hpp"

namespace noughts {

// The start of the run, in this order: labelBase, the zero score, the grid tables, the
// generator seeded from the time of day, then the line table.
void PrepareRun(GameState& state, Console& console);

}  // namespace noughts
