// SPDX-License-Identifier: GPL-2.0-or-later

#include "player/unbeatable_chooser.hpp"

#include <cassert>
#include <cstddef>

#include "model/first_off_centre.hpp"
#include "player/choosers.hpp"
#include "player/position_book.hpp"

namespace noughts {

// Square n becomes character n - 1, as the board counts from 1: a lone x on 3 gives 001000000.
// Each mark's value is written as its digit, so it must stay within 0 to 9.
std::string BoardKey(const GameState& state) {
    std::string key;
    for (int square = 1; square <= 9; ++square) {
        key.push_back(static_cast<char>('0' + state.board[square]));
    }
    return key;
}

// Serves board keys and book masks alike. With firstOffCentre 3, the first character of the result
// comes from square 3.
std::string Canonicalise(const GameState& state, std::string_view text) {
    const int f = state.firstOffCentre;
    assert(f >= 1 && f <= 9 && text.size() == boardKeyLength);
    std::string canonical(boardKeyLength, '0');
    for (int k = 1; k <= 9; ++k) {
        canonical[static_cast<std::size_t>(k - 1)] =
            text[static_cast<std::size_t>(state.symmetryTable[f][k] - 1)];
    }
    return canonical;
}

int FallBackToMedium(GameState& state, SquarePicker& picker) {
    // The lowered level stays in the state, so later moves chosen by level skip the book.
    state.level = Strength::Medium;
    state.levelRestorePending = 1;
    return ChooseMedium(state, picker);
}

int ChooseUnbeatable(GameState& state, SquarePicker& picker) {
    assert(state.level == Strength::Unbeatable);
    std::string key = BoardKey(state);
    if (state.firstOffCentre != 0) {
        key = Canonicalise(state, key);
    }
    const std::optional<int> entry = FindBookEntry(key);
    if (!entry) {
        return FallBackToMedium(state, picker);
    }

    // Entries are numbered from 1, the array from 0.
    std::string mask(BookMask(positionBook[static_cast<std::size_t>(*entry - 1)]));
    if (state.firstOffCentre != 0) {
        // Back to the real orientation: three applications are the inverse of one.
        for (int i = 0; i < 3; ++i) {
            mask = Canonicalise(state, mask);
        }
    }
    SquareSet allowed;
    for (int square = 1; square <= 9; ++square) {
        if (mask[static_cast<std::size_t>(square - 1)] == '1') {
            allowed.set(static_cast<std::size_t>(square));
        }
    }
    assert(allowed.any());

    const int square = picker.Pick(allowed);
    assert(state.board[square] == Empty);
    // Recording waits until the mask has been turned back with the value that turned the key. On
    // the first off-centre move both stay unturned, and the square recorded here sets the
    // orientation for later lookups.
    RecordFirstOffCentre(state, square);
    return square;
}

}  // namespace noughts
