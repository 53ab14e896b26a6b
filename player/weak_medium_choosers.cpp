// SPDX-License-Identifier: GPL-2.0-or-later

#include <cassert>

#include "player/choosers.hpp"

namespace noughts {

namespace {

constexpr int lineCount = 8;

// The number of cells of line `line` (1..8) that hold `mark`.
int CountMarks(const GameState& state, int line, int mark) {
    int count = 0;
    for (int position = 3 * line - 2; position <= 3 * line; ++position) {
        if (state.board[state.lineTable[position]] == mark) {
            ++count;
        }
    }
    return count;
}

// The first line in table order that holds exactly two of `mark` and an Empty third cell.
std::optional<int> FindOpenPair(const GameState& state, int mark) {
    for (int line = 1; line <= lineCount; ++line) {
        if (CountMarks(state, line, mark) == 2) {
            if (const std::optional<int> square = TakeOpenCell(state, line)) {
                return square;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

int ChooseWeak(const GameState& state, SquarePicker& picker) {
    SquareSet empty;
    for (int square = 1; square <= 9; ++square) {
        if (state.board[square] == Empty) {
            empty.set(static_cast<std::size_t>(square));
        }
    }
    assert(empty.any());
    const int square = picker.Pick(empty);
    assert(state.board[square] == Empty);
    return square;
}

int ChooseMedium(const GameState& state, SquarePicker& picker) {
    // Its own win comes before any block.
    if (const std::optional<int> square = FindOpenPair(state, ComputerMark)) {
        return *square;
    }
    if (const std::optional<int> square = FindOpenPair(state, PlayerMark)) {
        return *square;
    }
    return ChooseWeak(state, picker);
}

std::optional<int> TakeOpenCell(const GameState& state, int line) {
    assert(line >= 1 && line <= lineCount);
    std::optional<int> open;
    for (int position = 3 * line - 2; position <= 3 * line; ++position) {
        const int square = state.lineTable[position];
        if (state.board[square] == Empty) {
            // A line with two marks of one side has at most one Empty cell.
            assert(!open);
            open = square;
        }
    }
    return open;
}

}  // namespace noughts
