// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/game_state.hpp"
#include "game/tables.hpp"
#include "player/choosers.hpp"
#include "player/square_draw.hpp"

namespace noughts::test {

// A game state with the built-in tables and the board given as nine digits (squares 1..9,
// '0' Empty, '1' PlayerMark, '2' ComputerMark).
inline GameState MakeState(std::string_view board, int level = 3) {
    GameState state;
    FillGridTables(state);
    FillLineTable(state);
    state.level = level;
    for (int square = 1; square <= 9; ++square) {
        state.board[square] = board[static_cast<std::size_t>(square - 1)] - '0';
        if (state.board[square] != Empty) {
            ++state.moveCount;
        }
    }
    return state;
}

inline SquareSet Squares(std::initializer_list<int> squares) {
    SquareSet set;
    for (const int square : squares) {
        set.set(static_cast<std::size_t>(square));
    }
    return set;
}

// Answers each draw with the next square of a script and records the sets it was offered.
// A draw outside the offered set, or beyond the script, fails the test.
class ScriptedDraw final : public SquareDraw {
public:
    explicit ScriptedDraw(std::vector<int> script = {}) : script_(std::move(script)) {}

    int Draw(const SquareSet& allowed) override {
        offered.push_back(allowed);
        if (next_ >= script_.size()) {
            ADD_FAILURE() << "unexpected draw from " << allowed;
            return LowestSquare(allowed);
        }
        const int square = script_[next_++];
        EXPECT_TRUE(allowed.test(static_cast<std::size_t>(square)))
            << square << " is not in " << allowed;
        return square;
    }

    static int LowestSquare(const SquareSet& allowed) {
        for (int square = 1; square <= 9; ++square) {
            if (allowed.test(static_cast<std::size_t>(square))) {
                return square;
            }
        }
        return 0;
    }

    std::vector<SquareSet> offered{};

private:
    std::vector<int> script_{};
    std::size_t next_ = 0;
};

// The turn rules that the choosers rely on, as the game applies them.

// The player's mark; at strength 3 the first one off the centre fixes the orientation.
inline void PlacePlayerMark(GameState& state, int square) {
    state.board[square] = PlayerMark;
    ++state.moveCount;
    if (state.level == 3 && state.firstOffCentre == 0 && square != 5) {
        state.firstOffCentre = square;
    }
}

// The chooser of the current strength, picked afresh each turn.
inline int ChooseByLevel(GameState& state, SquareDraw& draw) {
    if (state.level == 1) {
        return ChooseWeak(state, draw);
    }
    if (state.level == 2) {
        return ChooseMedium(state, draw);
    }
    return ChooseUnbeatable(state, draw);
}

inline void PlaceComputerMark(GameState& state, int square) {
    state.board[square] = ComputerMark;
    ++state.moveCount;
}

// True when some line holds `mark` in all three cells.
inline bool HasLine(const GameState& state, int mark) {
    for (int line = 1; line <= 8; ++line) {
        int count = 0;
        for (int position = 3 * line - 2; position <= 3 * line; ++position) {
            count += state.board[state.lineTable[position]] == mark ? 1 : 0;
        }
        if (count == 3) {
            return true;
        }
    }
    return false;
}

}  // namespace noughts::test
