// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/start_program.hpp"

#include <cassert>

#include "game/game_context.hpp"
#include "game/prepare_run.hpp"
#include "game/stage_loop.hpp"
#include "player/random_square_picker.hpp"

namespace noughts {

ProgramEnd StartProgram(Console& console) {
    GameState state{};
    PrepareRun(state, console);
    RandomSquarePicker picker{[&console] { return console.RandomUnit(); }};
    GameContext context{console, state, picker};
    RunStages(context, Stage::SelectLevel);
    // The stages end only once the program has ended.
    assert(console.Ended());
    return console.End().value_or(ProgramEnd{});
}

}  // namespace noughts
