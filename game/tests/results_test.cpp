// SPDX-License-Identifier: GPL-2.0-or-later

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "game/tests/game_fixture.hpp"

namespace noughts::test {
namespace {

const std::string squares32(32, '\xFE');

class ResultsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        state.level = 1;
        ShowGameScreen();
    }

    // Plays from `first` with the player's moves and the computer's squares, up to the
    // key wait between games.
    void Play(Stage first, const char* playerMoves, std::initializer_list<int> computerSquares) {
        platform.Type(playerMoves);
        draw.queued = computerSquares;
        ASSERT_TRUE(Run(first).scriptEnded);
        ASSERT_TRUE(draw.queued.empty());
    }

    // Only the squares of `blinking` blink, each in its mark's colour.
    void ExpectBlinking(std::initializer_list<int> blinking) {
        for (int square = 1; square <= 9; ++square) {
            const int row = state.cellRow[square];
            const int column = state.cellCol[square];
            const Attribute shown = Colours(row, column);
            const bool expected =
                std::find(blinking.begin(), blinking.end(), square) != blinking.end();
            EXPECT_EQ(shown.blink, expected) << "square " << square;
            const std::uint8_t code = Shown().At(row, column).code;
            const int foreground = code == 'x' ? 11 : code == 'o' ? 14 : 10;
            EXPECT_EQ(shown, Colour(foreground, 6, expected)) << "square " << square;
        }
    }

    // The 64 tones of the sweep, after `before` tones of the computer's moves.
    void ExpectSweep(std::size_t before) {
        const auto& tones = platform.Tones();
        ASSERT_EQ(tones.size(), before + 64);
        for (int i = 1; i <= 32; ++i) {
            const auto& rising = tones[before + 2 * static_cast<std::size_t>(i) - 2];
            const auto& falling = tones[before + 2 * static_cast<std::size_t>(i) - 1];
            EXPECT_EQ(rising.divisor, 1193180 / (5 * i + 37)) << "step " << i;
            EXPECT_EQ(falling.divisor, 1193180 / (197 - 5 * i)) << "step " << i;
            EXPECT_EQ(rising.length, 16 * playerPeriod);
            EXPECT_EQ(falling.length, 16 * playerPeriod);
            EXPECT_EQ(falling.start, rising.End());
        }
        EXPECT_EQ(tones.back().divisor, 1193180 / 37);
        // Back to back: 64 half ticks, about 1.76 s.
        EXPECT_EQ(tones.back().End() - tones[before].start, 32 * clockTick);
    }
};

TEST_F(ResultsTest, PlayerWinBlinksItsLineAndSweepsTheBanner) {
    Play(Stage::PlayerTurn, "1\r4\r7\r", {2, 3});

    ExpectBlinking({1, 4, 7});
    ExpectSweep(4);
    EXPECT_EQ(Row(14), "  " + squares32 + "YOU   WIN" + std::string(32, '!') + "     ");
    for (int column = 1; column <= 80; ++column) {
        const bool banner = (column >= 3 && column <= 37) || (column >= 41 && column <= 75);
        EXPECT_EQ(Colours(14, column), banner ? Colour(4, 2) : Colour(10, 6))
            << "column " << column;
    }
    EXPECT_EQ(state.playerPoints, 1.0f);
    EXPECT_EQ(state.computerPoints, 0.0f);
}

TEST_F(ResultsTest, ComputerWinBlinksItsLineAndSweepsTheBanner) {
    Play(Stage::ComputerTurn, "5\r9\r", {1, 2, 3});

    ExpectBlinking({1, 2, 3});
    ExpectSweep(6);
    EXPECT_EQ(Row(14), "  " + squares32 + "I     WIN" + squares32 + "     ");
    for (int column = 1; column <= 80; ++column) {
        const bool banner = (column >= 3 && column <= 35) || (column >= 41 && column <= 75);
        EXPECT_EQ(Colours(14, column), banner ? Colour(2, 4) : Colour(10, 6))
            << "column " << column;
    }
    EXPECT_EQ(state.playerPoints, 0.0f);
    EXPECT_EQ(state.computerPoints, 1.0f);
}

TEST_F(ResultsTest, DrawBlinksAllNineMarksWithoutTones) {
    Play(Stage::PlayerTurn, "1\r3\r8\r4\r9\r", {2, 5, 7, 6});

    ExpectBlinking({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(platform.Tones().size(), 8u);  // the computer's four moves alone
    EXPECT_EQ(TrimmedRowText(Shown(), 14), std::string(35, ' ') + "D R A W !");
    for (int column = 36; column <= 44; ++column) {
        EXPECT_EQ(Colours(14, column), Colour(12, 4)) << "column " << column;
    }
    EXPECT_EQ(Colours(14, 45), Colour(10, 6));
    EXPECT_EQ(state.playerPoints, 0.5f);
    EXPECT_EQ(state.computerPoints, 0.5f);
}

TEST_F(ResultsTest, DrawReadsTheMarksFromTheScreen) {
    // The marks as shown count, not the board record.
    Play(Stage::PlayerTurn, "1\r3\r8\r4\r9\r", {2, 5, 7, 6});
    state.board.fill(Empty);
    console.SetColour(10, 6);
    console.MoveCursor(6, 36);
    console.WriteText("o", false);
    console.MoveCursor(6, 40);
    console.WriteText("7", false);

    EXPECT_EQ(RunOne(Stage::ShowDraw), Stage::BetweenGames);

    EXPECT_EQ(Colours(6, 36), Colour(14, 6, true));
    EXPECT_EQ(Colours(6, 40), Colour(10, 6));
}

}  // namespace
}  // namespace noughts::test
