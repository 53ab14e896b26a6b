// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/board_play.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>

namespace noughts::test {

namespace {

// Reads the board off a screen through a caller's function and picks the next square for the
// player of 'x'. Squares are numbered 1 to 9 here, while a Board is indexed from 0, so lookups
// subtract one. ChooseSquare depends on Completing, which scans the table of lines.
char At(const Board& board, int square) {
    return board[static_cast<std::size_t>(square - 1)];
}

}  // namespace

int SquareRow(int square) {
    // Square 8 lies in row 6 + 2 * (7 / 3) = 10 and, in SquareColumn, column 36 + 4 * (7 % 3) =
    // 40.
    return 6 + 2 * ((square - 1) / 3);
}

int SquareColumn(int square) {
    return 36 + 4 * ((square - 1) % 3);
}

std::optional<Board> ReadBoard(const CodeAt& codeAt) {
    Board board{};
    for (int square = 1; square <= 9; ++square) {
        const std::optional<std::uint8_t> code = codeAt(SquareRow(square), SquareColumn(square));
        if (!code) {
            return std::nullopt;
        }
        board[static_cast<std::size_t>(square - 1)] =
            *code == 'x' || *code == 'o' ? static_cast<char>(*code) : ' ';
    }
    return board;
}

int Count(const Board& board, char mark) {
    return static_cast<int>(std::count(board.begin(), board.end(), mark));
}

bool HasLine(const Board& board, char mark) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
        return std::all_of(line.begin(), line.end(),
                           [&](int square) { return At(board, square) == mark; });
    });
}

std::optional<int> Completing(const Board& board, char mark) {
    for (const auto& line : lines) {
        int marks = 0;
        int empty = 0;
        for (const int square : line) {
            marks += At(board, square) == mark ? 1 : 0;
            empty = At(board, square) == ' ' ? square : empty;
        }
        // Two marks alone are not enough: in a line of x, x, o nothing is empty, so `empty` stays
        // 0 and the line is passed over.
        if (marks == 2 && empty != 0) {
            return empty;
        }
    }
    return std::nullopt;
}

int ChooseSquare(const Board& board) {
    // The order matters: winning now comes before blocking.
    for (const char mark : {'x', 'o'}) {
        if (const auto square = Completing(board, mark)) {
            return *square;
        }
    }
    for (const int square : {5, 1, 3, 7, 9, 2, 4, 6, 8}) {
        if (At(board, square) == ' ') {
            return square;
        }
    }
    assert(false && "no empty square");
    return 0;
}

}  // namespace noughts::test
