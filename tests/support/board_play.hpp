// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The game screen's board as a player reads it, and a player who plays to win: for the tests
// and the benchmarks that play the real game through one of its front ends.
namespace noughts::test {

// The eight lines of three squares: the rows, the columns, then the diagonals.
inline constexpr std::array<std::array<int, 3>, 8> lines = {{
    {1, 2, 3},
    {4, 5, 6},
    {7, 8, 9},
    {1, 4, 7},
    {2, 5, 8},
    {3, 6, 9},
    {1, 5, 9},
    {3, 5, 7},
}};

// Where square 1..9's mark stands on the game screen, counted from 1.
int SquareRow(int square);
int SquareColumn(int square);

// What squares 1..9 (at 0..8) hold: 'x' the player's mark, 'o' the computer's, ' ' none.
using Board = std::array<char, 9>;
inline constexpr Board emptyBoard = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// The character code at (row, column) of a screen, or nothing where it cannot be read.
using CodeAt = std::function<std::optional<std::uint8_t>(int row, int column)>;
// The board that a screen shows, any code but 'x' and 'o' an empty square; nothing when a
// square cannot be read.
std::optional<Board> ReadBoard(const CodeAt& codeAt);

// How many squares hold `mark`.
int Count(const Board& board, char mark);
bool HasLine(const Board& board, char mark);
// The empty square that completes a line of two of `mark`, if any.
std::optional<int> Completing(const Board& board, char mark);
// A player who plays to win: completes a line of its own ('x'), else blocks one of the
// computer's ('o'), else takes the centre, a corner or an edge. The board must have an empty
// square.
int ChooseSquare(const Board& board);

}  // namespace noughts::test
