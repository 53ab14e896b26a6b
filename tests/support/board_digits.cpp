// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/board_digits.hpp"

#include <cassert>
#include <cstddef>

#include "model/tables.hpp"

namespace noughts::test {

// Turns nine digits into a game state, with moveCount recounted from zero on every call, so a
// state can be given a new board.
void SetBoard(GameState& state, std::string_view digits) {
    assert(digits.size() == 9 && digits.find_first_not_of("012") == std::string_view::npos);
    state.moveCount = 0;
    for (int square = 1; square <= 9; ++square) {
        // The digit's value is stored as it is: "120000000" puts 1 in square 1 and 2 in square 2.
        state.board[square] = digits[static_cast<std::size_t>(square - 1)] - '0';
        if (state.board[square] != Empty) {
            ++state.moveCount;
        }
    }
}

GameState MakeState(std::string_view digits, Strength level) {
    GameState state;
    FillGridTables(state);
    FillLineTable(state);
    state.level = level;
    SetBoard(state, digits);
    return state;
}

}  // namespace noughts::test
