// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/line_check.hpp"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/board_digits.hpp"

namespace noughts {
namespace {

struct LineCase {
    const char* board;  // squares 1..9: 0 Empty, 1 the player's, 2 the computer's
    CellValue mark;
    int lineFound;
    std::array<int, 3> winCells;  // {0, 0, 0}: left as they were
};

class CheckLinesTest : public testing::TestWithParam<LineCase> {};

TEST_P(CheckLinesTest, FindsTheLastCompleteLineOfTheMark) {
    const LineCase& c = GetParam();
    GameState state = test::MakeState(c.board);
    state.winCells = {0, 9, 9, 9};
    state.lineFound = 1;

    CheckLines(state, c.mark);

    EXPECT_EQ(state.lineFound, c.lineFound);
    const std::array<int, 3> expected = c.lineFound == 1 ? c.winCells : std::array{9, 9, 9};
    EXPECT_EQ((std::array{state.winCells[1], state.winCells[2], state.winCells[3]}), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, CheckLinesTest,
    testing::Values(
        // 5 completing the middle row and the middle column: the column comes later.
        LineCase{"012111210", PlayerMark, 1, {2, 5, 8}},
        // 1 completing the top row and the left column.
        LineCase{"111100100", PlayerMark, 1, {1, 4, 7}},
        LineCase{"222010100", ComputerMark, 1, {1, 2, 3}},
        LineCase{"201020102", ComputerMark, 1, {1, 5, 9}},
        LineCase{"121212100", PlayerMark, 1, {3, 5, 7}},
        LineCase{"001001221", PlayerMark, 1, {3, 6, 9}},
        // The other side's line is not reported.
        LineCase{"222110100", PlayerMark, 0, {}}, LineCase{"121122211", PlayerMark, 0, {}},
        LineCase{"000000000", ComputerMark, 0, {}}));

}  // namespace
}  // namespace noughts
