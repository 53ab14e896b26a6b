// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/prepare_run.hpp"

#include "model/tables.hpp"

namespace noughts {

void PrepareRun(GameState& state, Console& console) {
    // A square's number is its row's base plus the column, so row 2 starts at 4, row 3 at 7.
    state.labelBase[2] = 3;
    state.labelBase[3] = 6;
    state.playerPoints = 0.0f;
    state.computerPoints = 0.0f;
    FillGridTables(state);
    console.ReseedFromClock();
    FillLineTable(state);
}

}  // namespace noughts
