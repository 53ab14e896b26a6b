// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/start_program.hpp"

#include "game/game_context.hpp"
#include "game/prepare_run.hpp"
#include "game/stage_loop.hpp"
#include "player/random_square_draw.hpp"

namespace noughts {

void StartProgram(Console& console) {
    GameState state{};
    PrepareRun(state, console);
    RandomSquareDraw draw{[&console] { return console.RandomUnit(); }};
    GameContext context{console, state, draw};
    RunStages(context, Stage::SelectLevel);
}

}  // namespace noughts
