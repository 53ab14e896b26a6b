// SPDX-License-Identifier: GPL-2.0-or-later

#include "model/first_off_centre.hpp"

namespace noughts {

namespace {

// Fixes the orientation square of an Unbeatable game once; the centre is skipped because turns and
// mirrors leave it in place.
constexpr int centreSquare = 5;

}  // namespace

void RecordFirstOffCentre(GameState& state, int square) {
    if (state.level == Strength::Unbeatable && state.firstOffCentre == 0 &&
        square != centreSquare) {
        state.firstOffCentre = square;
    }
}

}  // namespace noughts
