// SPDX-License-Identifier: GPL-2.0-or-later

// Whole games typed square by square at the real terminal, and the keys between games: each
// way out of the program ends it with status 0 and leaves the terminal as it was.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

std::string PointsText(Result result, bool player) {
    switch (result) {
        case Result::playerWin:
            return player ? " 1 " : " 0 ";
        case Result::computerWin:
            return player ? " 0 " : " 1 ";
        case Result::draw:
            return " .5 ";
    }
    return "";
}

class FullGameTest : public testing::Test {
protected:
    // The title, strength 1 and a game to its end, checked all the way.
    std::optional<PlayedGame> PlayFirstGame(char starter) {
        if (!pane_.WaitFor(ShowsStrengthPrompt, "the strength prompt")) {
            return std::nullopt;
        }
        pane_.Answer("1");
        const auto screen = pane_.WaitFor(ShowsStarterPrompt, "the who-starts prompt");
        if (!screen) {
            return std::nullopt;
        }
        ExpectGameScreenFrame(*screen, " 0 ", " 0 ");
        auto game = PlayGame(pane_, starter);
        if (game) {
            ExpectResultDisplay(pane_, *game);
            ExpectGameScreenFrame(pane_.Screen(), PointsText(game->result, true),
                                  PointsText(game->result, false));
        }
        return game;
    }

    GamePane pane_;
};

TEST_F(FullGameTest, PlayerStartsPlaysToTheResultThenAnotherGameAndExitsOnZero) {
    const auto game = PlayFirstGame('1');
    ASSERT_TRUE(game);
    // Any other key: a fresh game screen at the same strength, with the score.
    pane_.Press({"Space"});
    const auto next = pane_.WaitFor(ShowsStarterPrompt, "the next game's who-starts prompt");
    ASSERT_TRUE(next);
    ExpectGameScreenFrame(*next, PointsText(game->result, true), PointsText(game->result, false));
    for (int square = 1; square <= 9; ++square) {
        EXPECT_TRUE(ShowsAt(*next, SquareRow(square), SquareColumn(square),
                            std::string(1, static_cast<char>('0' + square)),
                            Looks{pc::lightGreen, pc::brown, false}));
    }
    EXPECT_TRUE(RowReads(*next, 14, "", Looks{std::nullopt, pc::brown, std::nullopt}));
    EXPECT_TRUE(RowReads(*next, 23, "", Looks{std::nullopt, pc::brown, std::nullopt}));
    pane_.Answer("0");
    EXPECT_EQ(pane_.WaitForExitAndCheckTerminal(), 0);
}

TEST_F(FullGameTest, ComputerStartsAndEscapeEndsTheProgram) {
    ASSERT_TRUE(PlayFirstGame('2'));
    pane_.Press({"Escape"});
    EXPECT_EQ(pane_.WaitForExitAndCheckTerminal(), 0);
}

struct LevelKey {
    const char* name;
    const char* key;
    bool keepsScore;
};

// Names the case in the test list instead of dumping its bytes.
void PrintTo(const LevelKey& c, std::ostream* out) {
    *out << c.name;
}

class BetweenGamesKeyTest : public FullGameTest, public testing::WithParamInterface<LevelKey> {};

TEST_P(BetweenGamesKeyTest, ReturnsToTheTitleWithTheScoreKeptOrZeroed) {
    const auto game = PlayFirstGame('1');
    ASSERT_TRUE(game);
    pane_.Type(GetParam().key);
    const auto title = pane_.WaitFor(ShowsStrengthPrompt, "the title screen again");
    ASSERT_TRUE(title);
    ExpectTitleScreen(*title);
    pane_.Answer("2");
    const auto screen = pane_.WaitFor(ShowsStarterPrompt, "the game screen");
    ASSERT_TRUE(screen);
    if (GetParam().keepsScore) {
        ExpectGameScreenFrame(*screen, PointsText(game->result, true),
                              PointsText(game->result, false));
    } else {
        ExpectGameScreenFrame(*screen, " 0 ", " 0 ");
    }
    pane_.Answer("0");
    EXPECT_EQ(pane_.WaitForExitAndCheckTerminal(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, BetweenGamesKeyTest,
                         testing::Values(LevelKey{"LowerC", "c", true},
                                         LevelKey{"UpperC", "C", true},
                                         LevelKey{"Zero", "0", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(WhoStartsTest, ZeroAtTheFirstPromptEndsTheProgram) {
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Answer("3");
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));
    pane.Answer(" 0 ");  // the field drops the blanks around it
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

}  // namespace
}  // namespace noughts::e2e
