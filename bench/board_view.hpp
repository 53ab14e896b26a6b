#pragma once

#include <array>

#include "bench/vt_screen.hpp"

namespace noughts::bench {

enum class Mark { empty, player, computer };

// Squares 1..9 at index 0..8, as the game screen shows them: an `x` or an `o` in the middle of
// a compartment, or the square's own digit while it is empty.
using Board = std::array<Mark, 9>;

int SquareRow(int square);
int SquareColumn(int square);
Board ReadBoard(const VtScreen& screen);
int CountMarks(const Board& board, Mark mark);
bool HasLine(const Board& board, Mark mark);

// Plays to win against a weak computer: completes its own line, else blocks the computer's,
// else takes the centre, a corner, an edge. Returns a square 1..9 that is empty.
int WinningMove(const Board& board);
// Plays to lose: never completes its own line and never blocks one of the computer's when it
// can avoid it. Returns a square 1..9 that is empty.
int LosingMove(const Board& board);

}  // namespace noughts::bench
