// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/board_view.hpp"

#include <algorithm>
#include <cassert>

namespace noughts::bench {

namespace {

constexpr std::array<std::array<int, 3>, 8> lines{
    {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 4, 7}, {2, 5, 8}, {3, 6, 9}, {1, 5, 9}, {3, 5, 7}}};

Mark At(const Board& board, int square) {
    return board[static_cast<std::size_t>(square - 1)];
}

// The empty square that would give `mark` a line of three, or 0.
int Completing(const Board& board, Mark mark) {
    for (const auto& line : lines) {
        int own = 0;
        int empty = 0;
        for (const int square : line) {
            if (At(board, square) == mark) {
                ++own;
            } else if (At(board, square) == Mark::empty) {
                empty = square;
            }
        }
        if (own == 2 && empty != 0) {
            return empty;
        }
    }
    return 0;
}

}  // namespace

int SquareRow(int square) {
    return 6 + 2 * ((square - 1) / 3);
}
int SquareColumn(int square) {
    return 36 + 4 * ((square - 1) % 3);
}

Board ReadBoard(const VtScreen& screen, const Board& known) {
    Board board = known;
    for (int square = 1; square <= 9; ++square) {
        const char32_t glyph = screen.GlyphAt(SquareRow(square), SquareColumn(square));
        const bool taken = glyph != static_cast<char32_t>(U'0' + square);
        Mark& mark = board[static_cast<std::size_t>(square - 1)];
        if (taken && mark == Mark::empty) {
            mark = Mark::computer;
        }
    }
    return board;
}

int CountMarks(const Board& board, Mark mark) {
    return static_cast<int>(std::count(board.begin(), board.end(), mark));
}

bool HasLine(const Board& board, Mark mark) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return std::all_of(line.begin(), line.end(),
                           [&](int square) { return At(board, square) == mark; });
    });
}

int WinningMove(const Board& board) {
    if (const int square = Completing(board, Mark::player)) {
        return square;
    }
    if (const int square = Completing(board, Mark::computer)) {
        return square;
    }
    for (const int square : {5, 1, 3, 7, 9, 2, 4, 6, 8}) {
        if (At(board, square) == Mark::empty) {
            return square;
        }
    }
    assert(false && "no empty square");
    return 0;
}

int LosingMove(const Board& board) {
    int fallback = 0;
    for (int square = 1; square <= 9; ++square) {
        if (At(board, square) != Mark::empty) {
            continue;
        }
        Board mine = board;
        mine[static_cast<std::size_t>(square - 1)] = Mark::player;
        Board theirs = board;
        theirs[static_cast<std::size_t>(square - 1)] = Mark::computer;
        if (!HasLine(mine, Mark::player) && !HasLine(theirs, Mark::computer)) {
            return square;
        }
        if (fallback == 0 || !HasLine(mine, Mark::player)) {
            fallback = square;
        }
    }
    assert(fallback != 0 && "no empty square");
    return fallback;
}

}  // namespace noughts::bench
