// SPDX-License-Identifier: GPL-2.0-or-later

#include <string>

#include "console/key.hpp"
#include "game/tests/game_fixture.hpp"

namespace noughts::test {
namespace {

// Checks the pause between two games: what it clears and shows before it waits for a key, and
// which stage each key leads to. SetUp builds the state of a finished game with non-zero points,
// marks and counters, so a reset can be told from a field that was never touched. Tests that call
// Run go on through the following stages until the script has no more keys or the program ends.
// Those that call RunOne see just the stage handed back.
class BetweenGamesTest : public GameTest {
protected:
    // ShowGameScreen draws the score while it is still zero and sets moveCount to 0, so the points
    // and the count have to be set after it. A 1.5 on row 2 later on can then come only from a
    // redraw.
    void SetUp() override {
        GameTest::SetUp();
        state.level = Strength::Medium;
        ShowGameScreen();
        for (int square : {1, 5, 9}) {
            state.board[square] = PlayerMark;
        }
        state.moveCount = 3;
        state.firstOffCentre = 1;
        state.playerPoints = 1.5f;
        state.computerPoints = 0.5f;
        console.SetColour(4, 2);  // as the player's win banner leaves them
    }
};

TEST_F(BetweenGamesTest, ClearsTheGameAndShowsTheScoreAndThePrompt) {
    state.level = Strength::Medium;
    // With the flag set, the stage puts the level back to Unbeatable, here from Medium, and clears
    // the flag.
    state.levelRestorePending = 1;

    EXPECT_TRUE(Run(Stage::BetweenGames).scriptEnded);

    for (int square = 1; square <= 9; ++square) {
        EXPECT_EQ(state.board[square], Empty) << "square " << square;
    }
    EXPECT_EQ(state.firstOffCentre, 0);
    EXPECT_EQ(state.levelRestorePending, 0);
    EXPECT_EQ(state.level, Strength::Unbeatable);
    // The count is not part of this clean-up; AskStarter zeroes it once it accepts a starter.
    EXPECT_EQ(state.moveCount, 3);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  1.5  \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  .5   \xB3");
    EXPECT_EQ(Colours(2, 16), Colour(15, 6));
    EXPECT_EQ(Row(23, 1, 74),
              "     Press a key or 'C' for changing level or '0' for reinitialize points ");
    // The prompt's 68 characters fill columns 6 to 73; column 74 is back in the game's colours.
    EXPECT_EQ(Colours(23, 6), Colour(5, 2));
    EXPECT_EQ(Colours(23, 73), Colour(5, 2));
    EXPECT_EQ(Colours(23, 74), Colour(10, 6));
}

TEST_F(BetweenGamesTest, LevelStaysWithoutAFallBack) {
    platform.Type(" ");
    EXPECT_EQ(RunOne(Stage::BetweenGames), Stage::StartGame);
    EXPECT_EQ(state.level, Strength::Medium);
    // SetUp left 4 on 2, so these colours were set by the stage.
    EXPECT_EQ(console.Screen().Foreground(), 10);
    EXPECT_EQ(console.Screen().Background(), 6);
}

struct KeyCase {
    Key key;
    Stage next;
    bool pointsKept;
};

class BetweenGamesKeyTest : public BetweenGamesTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(BetweenGamesKeyTest, OneKeyDecidesWhatFollows) {
    const KeyCase& c = GetParam();
    platform.Press(c.key);

    EXPECT_EQ(RunOne(Stage::BetweenGames), c.next);

    EXPECT_EQ(state.playerPoints, c.pointsKept ? 1.5f : 0.0f);
    EXPECT_EQ(state.computerPoints, c.pointsKept ? 0.5f : 0.0f);
    EXPECT_EQ(state.level, Strength::Medium);
    // One key is enough: a stage that also waited for Enter would throw HeadlessScriptEnded.
    EXPECT_EQ(platform.KeysLeft(), 0u);
}

// Both cases of C lead to the level choice; '0' does too, and alone here drops the points.
INSTANTIATE_TEST_SUITE_P(
    Keys, BetweenGamesKeyTest,
    testing::Values(KeyCase{Key::Character('c'), Stage::SelectLevel, true},
                    KeyCase{Key::Character('C'), Stage::SelectLevel, true},
                    KeyCase{Key::Character('0'), Stage::SelectLevel, false},
                    KeyCase{Key::Character(keycode::enter), Stage::StartGame, true},
                    KeyCase{Key::Character(' '), Stage::StartGame, true},
                    KeyCase{Key::Character('1'), Stage::StartGame, true},
                    KeyCase{Key::Character('x'), Stage::StartGame, true},
                    KeyCase{Key::Extended(scancode::up), Stage::StartGame, true},
                    KeyCase{Key::Extended(scancode::f1), Stage::StartGame, true}));

TEST_F(BetweenGamesTest, EscapeEndsTheProgramWithStatusZero) {
    platform.Press(Key::Character(keycode::escape));
    // Were Escape taken for an ordinary key, the run would read on and stop for want of keys, with
    // exitStatus empty.
    platform.Type("c");

    const RunEnd end = Run(Stage::BetweenGames);

    ASSERT_TRUE(end.exitStatus.has_value());
    EXPECT_EQ(*end.exitStatus, 0);
}

// The 0 leads to the title, and 2 with Enter to StartGame, which draws the zeroed score. The run
// then stops at the who-starts prompt, for which no key is left.
TEST_F(BetweenGamesTest, ResetScoreShowsZeroOnTheNextGameScreen) {
    platform.Type("0");
    platform.Type("2\r");  // the strength prompt of the title screen

    EXPECT_TRUE(Run(Stage::BetweenGames).scriptEnded);

    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  0    \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  0    \xB3");
    EXPECT_EQ(Row(18, 1, 30), "Who starts (0=EXIT,1=YOU,2=I) ");
}

}  // namespace
}  // namespace noughts::test
