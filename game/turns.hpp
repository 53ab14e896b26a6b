// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "game/game_context.hpp"
#include "game/stage.hpp"
#include "model/game_state.hpp"

namespace noughts {

// One turn of the player: reads and checks a square, draws the `x` and records it.
// Next: ComputerTurn, ShowPlayerWin or ShowDraw.
Stage PlayerTurn(GameContext& context);

// Takes the square from the chooser of the current strength into computerSquare.
// Next: PlaceComputerMark.
Stage ComputerTurn(GameContext& context);

// Sounds the computer's two tones, draws its `o` on computerSquare and records it.
// Next: PlayerTurn, ShowComputerWin or ShowDraw.
Stage PlaceComputerMark(GameContext& context);

// Tells the player that the square is taken, waits for a key (which is not used as a move)
// and erases the message. Returns false when the program ended during the wait.
[[nodiscard]] bool ReportImpossibleMove(Console& console);

// The rules of a mark, without the screen: the mark goes on the board; at strength
// Unbeatable the player's first mark off the centre fixes the orientation; then a line of
// the mark wins, a ninth mark without one draws, and otherwise the other side moves.
// `square` is an Empty cell.
Stage RecordPlayerMark(GameState& state, int square);
// The same for the computer's mark on computerSquare.
Stage RecordComputerMark(GameState& state);

}  // namespace noughts
