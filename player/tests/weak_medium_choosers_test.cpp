// SPDX-License-Identifier: GPL-2.0-or-later

#include <ostream>
#include <string_view>

#include <gtest/gtest.h>

#include "player/choosers.hpp"
#include "player/random_square_picker.hpp"
#include "tests/support/board_digits.hpp"
#include "tests/support/scripted_picker.hpp"

namespace noughts {
namespace {

using test::MakeState;
using test::ScriptedPicker;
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
    const GameState state = MakeState(c.board, Strength::Medium);
    if (c.expected != 0) {
        ScriptedPicker picker({}, ScriptedPicker::Unqueued::fail);  // the rule alone decides
        EXPECT_EQ(ChooseMedium(state, picker), c.expected);
        EXPECT_TRUE(picker.offered.empty());
    } else {
        const int pick = test::LowestSquare(c.randomOver);
        ScriptedPicker picker({pick}, ScriptedPicker::Unqueued::fail);
        EXPECT_EQ(ChooseMedium(state, picker), pick);
        ASSERT_EQ(picker.offered.size(), 1u);
        EXPECT_EQ(picker.offered[0], c.randomOver);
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
    const struct {
        const char* board;
        SquareSet empty;
    } cases[] = {
        {"120010002", Squares({3, 4, 6, 7, 8})},
        // The first and the last square too.
        {"000010000", Squares({1, 2, 3, 4, 6, 7, 8, 9})},
    };
    for (const auto& c : cases) {
        const GameState state = MakeState(c.board, Strength::Weak);
        const int pick = test::LowestSquare(c.empty);
        ScriptedPicker picker({pick}, ScriptedPicker::Unqueued::fail);
        EXPECT_EQ(ChooseWeak(state, picker), pick) << c.board;
        ASSERT_EQ(picker.offered.size(), 1u) << c.board;
        EXPECT_EQ(picker.offered[0], c.empty) << c.board;
    }
}

TEST(ChooseWeak, PicksAgainAfterAnOccupiedSquare) {
    const GameState state = MakeState("100000000", Strength::Weak);
    const float values[] = {0.05f, 0.5f};
    int calls = 0;
    RandomSquarePicker picker([&] { return values[calls++]; });
    EXPECT_EQ(ChooseWeak(state, picker), 5);
    EXPECT_EQ(calls, 2);
}

TEST(ChooseWeak, SingleEmptySquareIsChosenByBothStrengths) {
    const GameState state = MakeState("212121120");
    int calls = 0;
    RandomSquarePicker picker([&] {
        ++calls;
        return 0.95f;  // square 9
    });
    EXPECT_EQ(ChooseWeak(state, picker), 9);
    EXPECT_EQ(ChooseMedium(state, picker), 9);
}

}  // namespace
}  // namespace noughts
