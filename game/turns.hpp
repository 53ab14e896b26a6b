// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/game_context.hpp"
#include "game/stage.hpp"

namespace noughts {

// One turn of the player: reads and checks a square, draws and records the `x`, then checks
// for a line. Next: ComputerTurn, ShowPlayerWin or ShowDraw.
Stage PlayerTurn(GameContext& context);

// Takes the square from the chooser of the current level (1 Weak, 2 Medium, any other
// Unbeatable) into computerSquare. Next: PlaceComputerMark.
Stage ComputerTurn(GameContext& context);

// Sounds the computer's two tones, draws and records its `o` on computerSquare, then checks
// for a line. Next: PlayerTurn, ShowComputerWin or ShowDraw.
Stage PlaceComputerMark(GameContext& context);

// Tells the player that the square is taken, waits for a key (which is not used as a move)
// and erases the message.
void ReportImpossibleMove(Console& console);

}  // namespace noughts
