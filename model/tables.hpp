// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>

namespace noughts {

struct GameState;

// The built-in data of the grid, in the order in which start-up copies it into the game
// state: cellRow 1..9, cellCol 1..9, the symmetry table row by row, then the line table.
namespace builtin {

// Screen position of each square's mark, squares 1..9: the middle of its compartment.
inline constexpr std::array<int, 9> cellRow{6, 6, 6, 8, 8, 8, 10, 10, 10};
inline constexpr std::array<int, 9> cellCol{36, 40, 44, 36, 40, 44, 36, 40, 44};

// Row f: the real square whose content plays canonical square k, k = 1..9. Each row turns
// or mirrors the grid so that square f lands on 1 (a corner) or 2 (an edge).
inline constexpr std::array<std::array<int, 9>, 9> symmetryTable{{
    {1, 2, 3, 4, 5, 6, 7, 8, 9},  // 1: unchanged
    {1, 2, 3, 4, 5, 6, 7, 8, 9},  // 2: unchanged
    {3, 6, 9, 2, 5, 8, 1, 4, 7},  // 3: a quarter turn anticlockwise
    {7, 4, 1, 8, 5, 2, 9, 6, 3},  // 4: a quarter turn clockwise
    {1, 2, 3, 4, 5, 6, 7, 8, 9},  // 5: never selected
    {3, 6, 9, 2, 5, 8, 1, 4, 7},  // 6: a quarter turn anticlockwise
    {7, 4, 1, 8, 5, 2, 9, 6, 3},  // 7: a quarter turn clockwise
    {7, 8, 9, 4, 5, 6, 1, 2, 3},  // 8: mirrored top to bottom
    {9, 6, 3, 8, 5, 2, 7, 4, 1},  // 9: mirrored in the diagonal 3-5-7
}};

// The eight lines of three, in the order in which every scan visits them: rows, columns,
// then the diagonals.
inline constexpr std::array<int, 24> lineTable{
    1, 2, 3, 4, 5, 6, 7, 8, 9,  // rows
    1, 4, 7, 2, 5, 8, 3, 6, 9,  // columns
    1, 5, 9, 3, 5, 7,           // diagonals
};

}  // namespace builtin

// Copies cellRow, cellCol and symmetryTable into the state (the first part of start-up).
void FillGridTables(GameState& state);
// Copies lineTable into the state (the last part of start-up).
void FillLineTable(GameState& state);

}  // namespace noughts
