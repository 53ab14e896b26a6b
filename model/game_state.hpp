// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>

#include "model/cell_value.hpp"
#include "model/strength.hpp"

namespace noughts {

// The one record that the whole run shares. Every table and array is indexed from 1, as
// the game's squares, lines and grid rows are numbered; element 0 is unused.
struct GameState {
    // --- The game in progress
    std::array<int, 10> board{};      // CellValue of squares 1..9
    int moveCount = 0;                // marks on the board, 0..9
    Strength level = Strength::Weak;  // until the strength prompt sets it
    float playerPoints = 0.0f;        // moves in steps of one half
    float computerPoints = 0.0f;
    int firstOffCentre = 0;         // first square other than 5 marked at strength 3, or 0
    int levelRestorePending = 0;    // 1 while strength 3 has fallen back to Medium play
    int starter = 0;                // the who-starts answer: 1 the player, 2 the computer
    int computerSquare = 0;         // the square chosen for the computer's move
    int lineFound = 0;              // 1 when the last CheckLines found a complete line
    std::array<int, 4> winCells{};  // that line's squares, positions 1..3

    // --- The check of typed answers
    int entryLength = 0;
    int entryError = 0;
    int rejected = 0;

    // --- Built-in tables, filled once at start-up
    std::array<int, 10> cellRow{};    // screen row of square s's mark
    std::array<int, 10> cellCol{};    // screen column of square s's mark
    std::array<int, 4> labelBase{};   // label of grid row r, column c is labelBase[r] + c
    std::array<int, 25> lineTable{};  // eight lines of three squares: line n is 3n-2..3n
    // symmetryTable[f][k]: the real square that plays canonical square k in a game whose
    // first off-centre square is f.
    std::array<std::array<int, 10>, 10> symmetryTable{};
};

}  // namespace noughts
