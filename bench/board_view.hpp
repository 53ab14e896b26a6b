// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>

#include "bench/vt_screen.hpp"

namespace noughts::bench {

enum class Mark { empty, player, computer };

// Squares 1..9 at index 0..8.
using Board = std::array<Mark, 9>;

int SquareRow(int square);
int SquareColumn(int square);
// An empty square shows its own number; a marked one shows its `x` or `o`, or a blank while
// a blinking mark is in its dark phase. So the screen tells which squares are taken, and
// `known`, where the caller has entered the player's own moves, tells by whom: a square taken
// on the screen but empty in `known` holds the computer's mark.
Board ReadBoard(const VtScreen& screen, const Board& known);
int CountMarks(const Board& board, Mark mark);
bool HasLine(const Board& board, Mark mark);

// Plays to win against a weak computer: completes its own line, else blocks the computer's,
// else takes the centre, a corner, an edge. Returns a square 1..9 that is empty.
int WinningMove(const Board& board);
// Plays to lose: never completes its own line and never blocks one of the computer's when it
// can avoid it. Returns a square 1..9 that is empty.
int LosingMove(const Board& board);

}  // namespace noughts::bench
