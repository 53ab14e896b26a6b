// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/console.hpp"
#include "game/game_context.hpp"
#include "game/stage.hpp"

namespace noughts {

// Sets the screen up afresh, writes the title and asks for the strength until 1, 2 or 3 is
// typed; that becomes `level`. Next: StartGame.
Stage SelectLevel(GameContext& context);

// Writes title rows 1 to 16 from row 1, column 1 of a cleared screen in colours 10 on 6.
// Leaves the cursor at row 17, column 1 and the foreground at 10.
void DrawTitle(Console& console);

}  // namespace noughts
