// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/board_view.hpp"

#include <cassert>
#include <cstddef>

namespace noughts::bench {

test::Board ReadBoard(const test::VtScreen& screen, const test::Board& known) {
    test::Board board = known;
    for (int square = 1; square <= 9; ++square) {
        const char32_t glyph = screen.GlyphAt(test::SquareRow(square), test::SquareColumn(square));
        // A free square shows its digit, '5' for square 5; any other glyph, a blank included,
        // means taken. Squares count from 1, the board's indices from 0.
        const bool taken = glyph != static_cast<char32_t>(U'0' + square);
        char& mark = board[static_cast<std::size_t>(square - 1)];
        // Marks already in `known` stay, so the player's own x is not turned into an o.
        if (taken && mark == ' ') {
            mark = 'o';
        }
    }
    return board;
}

int LosingMove(const test::Board& board) {
    int fallback = 0;
    for (int square = 1; square <= 9; ++square) {
        if (board[static_cast<std::size_t>(square - 1)] != ' ') {
            continue;
        }
        test::Board mine = board;
        mine[static_cast<std::size_t>(square - 1)] = 'x';
        test::Board theirs = board;
        theirs[static_cast<std::size_t>(square - 1)] = 'o';
        if (!test::HasLine(mine, 'x') && !test::HasLine(theirs, 'o')) {
            return square;
        }
        // Reached only when the square completes or blocks a line. The first such square is kept
        // until one turns up that merely blocks, so x wins only if every empty square completes
        // its line.
        if (fallback == 0 || !test::HasLine(mine, 'x')) {
            fallback = square;
        }
    }
    assert(fallback != 0 && "no empty square");
    return fallback;
}

}  // namespace noughts::bench
