// SPDX-License-Identifier: GPL-2.0-or-later

// The first screen in a real terminal: every row, column and colour of the title, and the
// strength prompt refusing bad answers by blanking them and asking again.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

TEST(TitleScreenTest, ShowsEveryRowInItsColoursOnAnEightyByTwentyFivePane) {
    GamePane pane;
    const auto screen = pane.WaitFor(ShowsStrengthPrompt, "the strength prompt");
    ASSERT_TRUE(screen);
    ExpectTitleScreen(*screen);
    EXPECT_EQ(screen->TopRow(), 1);
    EXPECT_EQ(screen->LeftColumn(), 1);
}

struct Refusal {
    const char* name;
    std::string answer;
};

// Names the case in the test list instead of dumping its bytes.
void PrintTo(const Refusal& c, std::ostream* out) {
    *out << c.name;
}

class StrengthRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(StrengthRefusalTest, BlanksTheAnswerAndAsksAgain) {
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    const std::string& answer = GetParam().answer;
    pane.Type(answer);
    if (!answer.empty()) {
        ASSERT_TRUE(pane.WaitForTextAt(19, 46, answer));
    }
    pane.Press({"Enter"});
    // The prompt is back with its cursor after it, once the answer is gone from the row.
    const auto again = pane.WaitFor(
        [&](const GameScreen& s) {
            return ShowsStrengthPrompt(s) && s.Text(19, 46, 35) == std::string(35, ' ');
        },
        "the strength prompt asked again, the answer blanked");
    ASSERT_TRUE(again);
    ExpectTitleScreen(*again);
    // And it still takes an answer: a valid one leads to the game screen.
    pane.Answer("1");
    const auto game = pane.WaitFor(ShowsStarterPrompt, "the game screen");
    ASSERT_TRUE(game);
    ExpectGameScreenFrame(*game, " 0 ", " 0 ");
}

INSTANTIATE_TEST_SUITE_P(Answers, StrengthRefusalTest,
                         testing::Values(Refusal{"TwoDigits", "12"}, Refusal{"OutOfRange", "7"},
                                         Refusal{"Empty", ""}, Refusal{"Letter", "a"},
                                         Refusal{"BlankAfterDigit", "2 "}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
