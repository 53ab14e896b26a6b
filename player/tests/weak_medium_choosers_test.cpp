// SPDX-License-Identifier: GPL-2.0-or-later

#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

#include "player/choosers.hpp"
#include "player/random_square_draw.hpp"
#include "player/tests/test_support.hpp"

namespace noughts {
namespace {

using test::MakeState;
using test::ScriptedDraw;
using test::Squares;

struct MediumCase {
    const char* name;
    std::string_view board;  // '1' the player's x, '2' the computer's o
    int expected;            // the square Medium must choose; 0 when it must play as Weak
    SquareSet randomOver;    // with expected 0: the squares Weak must be offered
};

void PrintTo(const MediumCase& c, std::ostream* out) {
    *out << c.board;
}

class MediumChoice : public ::testing::TestWithParam<MediumCase> {};

TEST_P(MediumChoice, ChoosesTheRuleSquare) {
    const MediumCase& c = GetParam();
    const GameState state = MakeState(c.board, 2);
    if (c.expected != 0) {
        ScriptedDraw draw;  // any draw fails: the rule alone decides
        EXPECT_EQ(ChooseMedium(state, draw), c.expected);
        EXPECT_TRUE(draw.offered.empty());
    } else {
        const int pick = ScriptedDraw::LowestSquare(c.randomOver);
        ScriptedDraw draw({pick});
        EXPECT_EQ(ChooseMedium(state, draw), pick);
        ASSERT_EQ(draw.offered.size(), 1u);
        EXPECT_EQ(draw.offered[0], c.randomOver);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediumChoice,
    ::testing::Values(
        // Own diagonal 1-5-9 is blocked; the row 1-2-3 threat comes before the column 1-4-7.
        MediumCase{"BlocksTheFirstOfTwoThreats", "110120002", 3, {}},
        MediumCase{"WinsBeforeBlocking", "220110000", 3, {}},
        // Row 1-2-3 holds two o but its third cell is taken, so the diagonal 3-5-7 is blocked.
        MediumCase{"SkipsAPairWithoutRoom", "221010000", 7, {}},
        MediumCase{"CompletesTheFirstOfTwoLines", "220211010", 3, {}},
        // The player's pair on 1-5-9 is already blocked: nothing to complete or block.
        MediumCase{"PlaysAsWeakWithoutPairs", "100010002", 0, Squares({2, 3, 4, 6, 7, 8})},
        MediumCase{"AFullLineIsNoPair", "111200200", 0, Squares({5, 6, 8, 9})},
        MediumCase{"TakesTheLastSquare", "121121210", 9, {}}),
    [](const ::testing::TestParamInfo<MediumCase>& param) { return param.param.name; });

TEST(TakeOpenCell, GivesTheEmptyCellOrNothing) {
    const GameState state = MakeState("221010000");
    EXPECT_EQ(TakeOpenCell(state, 1), std::nullopt);  // 1-2-3: o, o, x
    EXPECT_EQ(TakeOpenCell(state, 8), 7);             // 3-5-7: x, x, empty
}

TEST(ChooseWeak, OffersEveryEmptySquare) {
    const GameState state = MakeState("120010002");
    ScriptedDraw draw({6});
    EXPECT_EQ(ChooseWeak(state, draw), 6);
    ASSERT_EQ(draw.offered.size(), 1u);
    EXPECT_EQ(draw.offered[0], Squares({3, 4, 6, 7, 8}));
}

TEST(ChooseWeak, DrawsAgainAfterAnOccupiedSquare) {
    const GameState state = MakeState("100000000", 1);
    const float values[] = {0.05f, 0.5f};
    int calls = 0;
    RandomSquareDraw draw([&] { return values[calls++]; });
    EXPECT_EQ(ChooseWeak(state, draw), 5);
    EXPECT_EQ(calls, 2);
}

TEST(ChooseWeak, SingleEmptySquareIsChosenByBothStrengths) {
    const GameState state = MakeState("212121120");
    int calls = 0;
    RandomSquareDraw draw([&] {
        ++calls;
        return 0.95f;  // square 9
    });
    EXPECT_EQ(ChooseWeak(state, draw), 9);
    EXPECT_EQ(ChooseMedium(state, draw), 9);
}

}  // namespace
}  // namespace noughts
