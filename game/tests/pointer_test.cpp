// SPDX-License-Identifier: GPL-2.0-or-later

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/pointer_pad.hpp"
#include "game/tests/game_fixture.hpp"
#include "game/texts.hpp"

namespace noughts::test {
namespace {

using Action = PointerEvent::Action;

// The game's clicks, tried as a player tries them: where each square's label stands on the
// screen, not where the game's tables say it is.
class PointerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        state.level = Strength::Weak;
        ShowGameScreen();
    }

    // The cell of the square's label digit on the grid as drawn.
    std::pair<int, int> LabelCell(int square) const {
        for (int row = 6; row <= 10; ++row) {
            const std::string text = Row(row);
            const auto column = text.find(static_cast<char>('0' + square));
            if (column != std::string::npos) {
                return {row, static_cast<int>(column) + 1};
            }
        }
        ADD_FAILURE() << "no label " << square;
        return {0, 0};
    }

    void Point(Action action, std::pair<int, int> cell) {
        platform.Point(PointerEvent{action, cell.first, cell.second});
    }

    int MarkedSquares() const {
        int marked = 0;
        for (int square = 1; square <= 9; ++square) {
            marked += state.board[square] != Empty ? 1 : 0;
        }
        return marked;
    }
};

// Square and the column of the click, from the label: each compartment is three cells wide.
class SquareClickTest : public PointerTest,
                        public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(SquareClickTest, AClickAnywhereOnTheSquaresCompartmentPlaysIt) {
    const auto [square, offset] = GetParam();
    const auto [row, column] = LabelCell(square);
    platform.Click(row, column + offset);

    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);

    EXPECT_EQ(state.board[square], PlayerMark);
    EXPECT_EQ(MarkedSquares(), 1);
    EXPECT_EQ(Row(row, column, 1), "x");
    EXPECT_EQ(Beeps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EverySquare, SquareClickTest,
                         testing::Combine(testing::Range(1, 10), testing::Values(-1, 0, 1)));

TEST_F(PointerTest, AClickOffTheSquaresTypesNothing) {
    const auto [row5, column5] = LabelCell(5);
    const std::pair<int, int> offSquares[] = {
        {row5, column5 - 2},  // the wall left of square 5
        {row5 - 1, column5},  // the divider above it
        {row5, column5 + 6},  // past the grid's right edge
        {18, 3},              // the prompt
        {1, 1},               // the score box
        {0, 0},               // off the screen
    };
    for (const auto& cell : offSquares) {
        Point(Action::press, cell);
        Point(Action::release, cell);
    }

    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);

    EXPECT_EQ(MarkedSquares(), 0);
    EXPECT_EQ(Row(18, 1, 44), std::string(texts::movePrompt) + "    ");
    EXPECT_EQ(Beeps(), 0u);
}

TEST_F(PointerTest, APressLightsItsSquareOnlyWhileThePointerStaysOnIt) {
    const auto five = LabelCell(5);
    const auto six = LabelCell(6);
    const Attribute written = Colours(five.first, five.second);
    const Attribute reversed = Colour(written.background, written.foreground & 7);
    ASSERT_NE(reversed, written);
    // Each run asks anew, which drops the press of the run before.
    const struct {
        std::vector<std::pair<Action, std::pair<int, int>>> events;
        bool lit;
    } cases[] = {
        {{{Action::press, five}}, true},
        {{{Action::press, five}, {Action::move, six}}, false},
        {{{Action::press, five}, {Action::move, six}, {Action::move, five}}, true},
        {{{Action::press, five}, {Action::release, six}}, false},
    };
    for (const auto& c : cases) {
        for (const auto& [action, cell] : c.events) {
            Point(action, cell);
        }
        EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);
        const ScreenModel& waiting = platform.ScreenWhenScriptEnded();
        for (int offset : {-1, 0, 1}) {
            EXPECT_EQ(AttributeAt(waiting, five.first, five.second + offset),
                      c.lit ? reversed : written)
                << c.events.size() << " events, column " << offset;
        }
        EXPECT_EQ(AttributeAt(waiting, five.first, five.second + 2), written);
        EXPECT_EQ(AttributeAt(waiting, six.first, six.second), written);
        // The cells keep what the game wrote: only their showing is lit.
        EXPECT_EQ(RowText(waiting, five.first, five.second, 1), "5");
        // Once the prompt is left, nothing stays lit.
        EXPECT_EQ(Colours(five.first, five.second), written);
    }
    EXPECT_EQ(MarkedSquares(), 0);
}

TEST_F(PointerTest, APressThatSlidesOffTypesNothingAndOneThatComesBackTypes) {
    const auto five = LabelCell(5);
    const auto six = LabelCell(6);
    Point(Action::press, five);
    Point(Action::move, six);
    Point(Action::release, six);

    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);
    EXPECT_EQ(MarkedSquares(), 0);

    Point(Action::press, five);
    Point(Action::move, six);
    Point(Action::move, five);
    Point(Action::release, five);
    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);
    EXPECT_EQ(state.board[5], PlayerMark);
    EXPECT_EQ(MarkedSquares(), 1);
    EXPECT_EQ(Colours(five.first, five.second), Colour(11, 6));
}

class TakenSquareTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        state.board[5] = ComputerMark;
        state.moveCount = 1;
        const auto five = LabelCell(5);
        platform.Click(five.first, five.second);
    }

    // A click is taken by the targets that stand when it comes: what follows the first one
    // comes once the message is shown.
    PitDuration Later(int ticks = 1) { return platform.Now() + clockTick * ticks; }
};

TEST_F(TakenSquareTest, AClickOnATakenSquareAnswersAsTypingIt) {
    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);
    EXPECT_EQ(Row(22, 25, 28), texts::impossibleMove);
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(MarkedSquares(), 1);
}

TEST_F(TakenSquareTest, AtTheMessageAPressAnywhereLightsItAndTheClickIsItsKey) {
    platform.PointAt(Later(), PointerEvent{Action::press, 1, 1});
    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);
    const ScreenModel& waiting = platform.ScreenWhenScriptEnded();
    const Attribute message = Colours(22, 25);
    const Attribute lit = Colour(message.background, message.foreground & 7);
    EXPECT_EQ(AttributeAt(waiting, 22, 25), lit);
    EXPECT_EQ(AttributeAt(waiting, 22, 52), lit);
    EXPECT_EQ(AttributeAt(waiting, 22, 53), AttributeAt(Shown(), 22, 53));
    EXPECT_EQ(AttributeAt(waiting, 1, 1), Colour(15, 6));
}

TEST_F(TakenSquareTest, AfterTheMessageAClickOnAnotherSquarePlaysIt) {
    const auto one = LabelCell(1);
    platform.PointAt(Later(), PointerEvent{Action::press, 1, 1});
    platform.PointAt(Later(), PointerEvent{Action::release, 1, 1});
    platform.PointAt(Later(2), PointerEvent{Action::press, one.first, one.second});
    platform.PointAt(Later(2), PointerEvent{Action::release, one.first, one.second});

    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);

    EXPECT_EQ(Row(22, 25, 28), std::string(28, ' '));
    EXPECT_EQ(state.board[1], PlayerMark);
    EXPECT_EQ(state.board[5], ComputerMark);
    EXPECT_EQ(Beeps(), 1u);
}

TEST_F(PointerTest, AClickTypesBehindAnEntryBegunOnTheKeysAsTheKeysWould) {
    const auto three = LabelCell(3);
    platform.Type("4");
    platform.Click(three.first, three.second);
    platform.Type("7\r");

    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);

    // "43" and Enter is refused with the beep; then 7 is the move.
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(state.board[7], PlayerMark);
    EXPECT_EQ(MarkedSquares(), 1);
}

TEST_F(PointerTest, APressHeldWhenTheKeysAnswerTheMovePromptIsDropped) {
    const auto five = LabelCell(5);
    Point(Action::press, five);
    platform.Type("3\r");
    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);
    EXPECT_EQ(Colours(five.first, five.second), Colour(10, 6));

    // The release, at the next prompt, finds no press on its square.
    Point(Action::release, five);
    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);
    EXPECT_EQ(state.board[5], Empty);
    EXPECT_EQ(MarkedSquares(), 1);
}

TEST_F(PointerTest, BetweenGamesAPressAnywhereLightsThePrompt) {
    Point(Action::press, LabelCell(5));
    EXPECT_TRUE(Run(Stage::BetweenGames).scriptEnded);
    const ScreenModel& waiting = platform.ScreenWhenScriptEnded();
    EXPECT_EQ(AttributeAt(waiting, 23, 6), Colour(2, 5));
    EXPECT_EQ(AttributeAt(waiting, 23, 73), Colour(2, 5));
    EXPECT_EQ(AttributeAt(waiting, 23, 74), Colour(10, 6));
}

TEST_F(PointerTest, BetweenGamesAClickIsAnyOtherKeyTheNextGame) {
    const auto five = LabelCell(5);
    platform.Click(five.first, five.second);
    EXPECT_EQ(RunOne(Stage::BetweenGames), Stage::StartGame);
    EXPECT_EQ(state.level, Strength::Weak);
}

// The strength and the who-starts prompts name no place on the screen to click: their keys
// alone answer them.
TEST_F(PointerTest, TheOtherPromptsTakeNoClicks) {
    for (const Stage stage : {Stage::SelectLevel, Stage::AskStarter}) {
        for (int row = 1; row <= ScreenModel::rows; row += 3) {
            for (int column = 1; column <= ScreenModel::columns; column += 3) {
                platform.Click(row, column);
            }
        }
        EXPECT_TRUE(Run(stage).scriptEnded);
        EXPECT_EQ(Beeps(), 0u);
        platform.Type("1\r");
        EXPECT_EQ(RunOne(stage),
                  stage == Stage::SelectLevel ? Stage::StartGame : Stage::PlayerTurn);
        if (stage == Stage::SelectLevel) {
            ShowGameScreen();
        }
    }
}

}  // namespace
}  // namespace noughts::test
