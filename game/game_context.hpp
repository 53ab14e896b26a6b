// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/console.hpp"
#include "model/game_state.hpp"
#include "player/square_picker.hpp"

namespace noughts {

// What every stage works with: the console, the one game-state record of the run and the
// source of the computer's random picks.
struct GameContext {
    Console& console;
    GameState& state;
    SquarePicker& picker;
};

}  // namespace noughts
