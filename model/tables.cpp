// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/tables.hpp"

#include "model/game_state.hpp"

namespace noughts {

// Copies the built-in tables, indexed from 0, into the state's arrays, indexed from 1, so each
// source index is one less and element 0 stays untouched.
void FillGridTables(GameState& state) {
    for (int s = 1; s <= 9; ++s) {
        state.cellRow[s] = builtin::cellRow[s - 1];
    }
    for (int s = 1; s <= 9; ++s) {
        state.cellCol[s] = builtin::cellCol[s - 1];
    }
    for (int f = 1; f <= 9; ++f) {
        for (int k = 1; k <= 9; ++k) {
            state.symmetryTable[f][k] = builtin::symmetryTable[f - 1][k - 1];
        }
    }
}

// The last line, 8, lands on elements 22..24 as 3, 5, 7.
void FillLineTable(GameState& state) {
    for (int i = 1; i <= 24; ++i) {
        state.lineTable[i] = builtin::lineTable[i - 1];
    }
}

}  // namespace noughts
