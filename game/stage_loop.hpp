// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/game_context.hpp"
#include "game/stage.hpp"

namespace noughts {

// Runs the stage routine of `stage` and returns the stage that follows it.
Stage RunStage(GameContext& context, Stage stage);

// Runs the stages one after the other from `first`, until the program ends.
void RunStages(GameContext& context, Stage first);

}  // namespace noughts
