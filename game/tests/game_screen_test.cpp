// SPDX-License-Identifier: GPL-2.0-or-later

#include <optional>
#include <ostream>
#include <string>

#include "game/game_screen.hpp"
#include "game/tests/game_fixture.hpp"
#include "game/texts.hpp"

namespace noughts::test {
namespace {

using GameScreenTest = GameTest;

// The box edges are 22 cells wide, a corner, 20 line cells and a corner, so they match the 22
// columns that the tests read for each box. The bytes are line-drawing characters of the PC text
// screen, compared raw.
const std::string boxTop = "\xDA" + std::string(20, '\xC4') + "\xBF";
const std::string boxBottom = "\xC0" + std::string(20, '\xC4') + "\xD9";

TEST_F(GameScreenTest, DrawsGridLabelsAndScoreBoxes) {
    console.SetUpScreen();
    console.SetColour(10, 6, 6);
    EXPECT_EQ(RunOne(Stage::StartGame), Stage::AskStarter);

    EXPECT_EQ(Row(1, 1, 22), boxTop);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  0    \xB3");
    EXPECT_EQ(Row(3, 1, 22), boxBottom);
    // The right box covers columns 58 to 79. Reading 23 cells takes in column 80 as well, which
    // must stay blank.
    EXPECT_EQ(Row(1, 58, 23), boxTop + " ");
    EXPECT_EQ(Row(2, 58, 23), "\xB3 My points  :  0    \xB3 ");
    EXPECT_EQ(Row(3, 58, 23), boxBottom + " ");
    EXPECT_EQ(Colours(2, 16), Colour(15, 6));
    EXPECT_EQ(Colours(3, 79), Colour(15, 6));

    // The grid starts at column 34 with a blank, so the digits of this row stand in columns 36, 40
    // and 44 and the dividers in 38 and 42. The colour checks below thus look at the 5 (row 8,
    // column 40) and at the first cell of a rule (row 7, column 35).
    EXPECT_EQ(Row(6, 34, 13), "  1 \xB3 2 \xB3 3  ");
    EXPECT_EQ(Row(7, 34, 13), " \xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4 ");
    EXPECT_EQ(Row(8, 34, 13), "  4 \xB3 5 \xB3 6  ");
    EXPECT_EQ(Row(9, 34, 13), " \xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC5\xC4\xC4\xC4 ");
    EXPECT_EQ(Row(10, 34, 13), "  7 \xB3 8 \xB3 9  ");
    EXPECT_EQ(Colours(8, 40), Colour(10, 6));
    EXPECT_EQ(Colours(7, 35), Colour(10, 6));
    for (int row : {4, 5, 11, 12}) {
        EXPECT_EQ(TrimmedRowText(Shown(), row), "") << "row " << row;
    }
    // DrawScoreboard leaves 10 on 6 for what follows.
    EXPECT_EQ(console.Screen().Foreground(), 10);
    EXPECT_EQ(console.Screen().Background(), 6);
}

// The second drawing goes over the first with no clearing between. Without the padding blanks, 2
// over 1.5 would read 2.5, and .5 over 10.5 would read .5.5.
TEST_F(GameScreenTest, ScoreboardWipesTheDigitsOfALongerScore) {
    state.playerPoints = 1.5f;
    state.computerPoints = 10.5f;
    DrawScoreboard(state, console);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  1.5  \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  10.5 \xB3");

    state.playerPoints = 2.0f;
    state.computerPoints = 0.5f;
    DrawScoreboard(state, console);
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  2    \xB3");
    EXPECT_EQ(Row(2, 58, 22), "\xB3 My points  :  .5   \xB3");
    EXPECT_EQ(Shown().CursorRow(), 4);
    EXPECT_EQ(Shown().CursorColumn(), 1);
}

struct LongScoreCase {
    const char* name;
    float playerPoints;
    float computerPoints;
    // Together with the gap of 35 columns between the boxes, the two texts make up a whole row: 22
    // + 35 + 23 = 80.
    std::string leftRow2;   // columns 1 to 22
    std::string rightRow2;  // columns 58 to 80
};

// GoogleTest finds this overload through the namespace of the type, so it has to stay beside the
// struct. Failures then show the name of the case.
void PrintTo(const LongScoreCase& c, std::ostream* out) {
    *out << c.name;
}

// GameTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class LongScoreTest : public GameTest, public testing::WithParamInterface<LongScoreCase> {};

// The right box's number starts at column 73: from 100.5 on, the number and its blanks pass
// the screen's last column, and only what fits is written. Both boxes stay whole.
TEST_P(LongScoreTest, BothBoxesStayWholeOnEveryRow) {
    const LongScoreCase& c = GetParam();
    console.SetUpScreen();
    console.SetColour(10, 6, 6);
    state.playerPoints = c.playerPoints;
    state.computerPoints = c.computerPoints;
    DrawScoreboard(state, console);
    const std::string between(35, ' ');
    EXPECT_EQ(Row(1), boxTop + between + boxTop + " ");
    EXPECT_EQ(Row(2), c.leftRow2 + between + c.rightRow2);
    EXPECT_EQ(Row(3), boxBottom + between + boxBottom + " ");
    EXPECT_EQ(TrimmedRowText(Shown(), 4), "");
    // Column 80 has the box colours in every case, whether it holds a blank or, for 12345.5, a
    // digit.
    EXPECT_EQ(Colours(2, 80), Colour(15, 6));
    // A number that reaches the last column must not wrap and push the rest down: row 4 stays
    // blank and the cursor ends at its start.
    EXPECT_EQ(Shown().CursorRow(), 4);
    EXPECT_EQ(Shown().CursorColumn(), 1);
}

// The number's leading blank takes column 73 and its digits start at 74. For 1000.5 the final 5
// would fall on column 79, where the border stands, so 1000. is left. For 12345.5 the border takes
// the place of the point and the 5 lands in column 80. That 5 is a separate literal because a hex
// escape would otherwise swallow it as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Table, LongScoreTest,
    testing::Values(LongScoreCase{"BelowAHundredAsEver", 99.5f, 99.5f,
                                  "\xB3 Your points:  99.5 \xB3", "\xB3 My points  :  99.5 \xB3 "},
                    LongScoreCase{"PastAHundredOnBothSides", 103.5f, 229.5f,
                                  "\xB3 Your points:  103.5\xB3", "\xB3 My points  :  229.5\xB3 "},
                    LongScoreCase{"TheFirstHalfPointPastAHundred", 229.5f, 100.5f,
                                  "\xB3 Your points:  229.5\xB3", "\xB3 My points  :  100.5\xB3 "},
                    LongScoreCase{"ANumberUpToTheLastColumn", 0.0f, 1000.5f,
                                  "\xB3 Your points:  0    \xB3", "\xB3 My points  :  1000.\xB3 "},
                    LongScoreCase{"ANumberPastTheLastColumn", 0.0f, 12345.5f,
                                  "\xB3 Your points:  0    \xB3",
                                  "\xB3 My points  :  12345\xB3"
                                  "5"}),
    [](const testing::TestParamInfo<LongScoreCase>& param) {
        // GoogleTest makes this part of the test's name, so each name must be unique and free of
        // spaces and punctuation.
        return std::string(param.param.name);
    });

struct StarterCase {
    const char* typed = "";       // lines typed at the prompt
    std::optional<Stage> next{};  // where the last one leads; nothing: it was refused too
    // The length of this text also sets how many cells are compared, so it reaches past the
    // accepted answer to cells that a longer refused one had filled.
    std::string answerCells{};    // row 18 from column 33, where the answers are typed
    std::size_t beeps = 0;
};

// Writes each carriage return as a visible \r, so that a failure message stays on one line.
void PrintTo(const StarterCase& c, std::ostream* out) {
    for (const char* at = c.typed; *at != '\0'; ++at) {
        *out << (*at == '\r' ? std::string("\\r") : std::string(1, *at));
    }
}

class StarterTest : public GameTest, public testing::WithParamInterface<StarterCase> {};

TEST_P(StarterTest, TakesOneOrTwoAndBlanksWhatItRefuses) {
    const StarterCase& c = GetParam();
    ShowGameScreen();
    // ShowGameScreen leaves the count at 0. With 5 here, the checks can tell that an accepted
    // answer resets it and a refused one does not.
    state.moveCount = 5;
    platform.Type(c.typed);

    if (c.next) {
        EXPECT_EQ(RunOne(Stage::AskStarter), *c.next);
        EXPECT_EQ(state.moveCount, 0);
    } else {
        // RunOne lets the exception through, unlike Run. It is thrown when the stage waits for a
        // key beyond the script, which shows that the prompt was asked again.
        EXPECT_THROW(RunOne(Stage::AskStarter), HeadlessScriptEnded);
        EXPECT_EQ(state.moveCount, 5);
        // Asked again: the answer is typed from column 33 once more.
        EXPECT_EQ(Shown().CursorRow(), 18);
        EXPECT_EQ(Shown().CursorColumn(), 33);
    }
    EXPECT_EQ(Beeps(), c.beeps);
    EXPECT_EQ(Row(18, 1, 32), std::string(texts::starterPrompt) + "? ");
    // The accepted answer stands there; the cells of a refused one are blank.
    EXPECT_EQ(Row(18, 33, static_cast<int>(c.answerCells.size())), c.answerCells);
}

// In 12 then 1, the first answer beeps once and its two cells are blanked, then the 1 is typed at
// column 33, leaving a 1 and two blanks. An answer of 0 has its own test below, since it ends the
// program. The cases are named by their index, so one inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Answers, StarterTest,
                         testing::Values(StarterCase{"1\r", Stage::PlayerTurn, "1 ", 0},
                                         StarterCase{"2\r", Stage::ComputerTurn, "2 ", 0},
                                         StarterCase{" 1 \r", Stage::PlayerTurn, " 1  ", 0},
                                         // A digit out of the range is blanked without a beep.
                                         StarterCase{"5\r", std::nullopt, "  ", 0},
                                         StarterCase{"5\r2\r", Stage::ComputerTurn, "2 ", 0},
                                         StarterCase{"3\r", std::nullopt, "  ", 0},
                                         StarterCase{"3\r2\r", Stage::ComputerTurn, "2 ", 0},
                                         // Anything but one digit is blanked with a beep.
                                         StarterCase{"12\r", std::nullopt, "   ", 1},
                                         StarterCase{"12\r1\r", Stage::PlayerTurn, "1  ", 1},
                                         StarterCase{"x\r", std::nullopt, "  ", 1},
                                         StarterCase{"x\r2\r", Stage::ComputerTurn, "2 ", 1},
                                         StarterCase{"\r", std::nullopt, " ", 1},
                                         StarterCase{"\r1\r", Stage::PlayerTurn, "1 ", 1},
                                         StarterCase{"   \r1\r", Stage::PlayerTurn, "1 ", 1}));

// The field entry turns the comma down before the stage judges the answer, so there is no beep,
// and the prompt comes back three rows lower instead of on row 18.
TEST_F(GameScreenTest, AnswerWithACommaIsRedoneByTheFieldEntry) {
    ShowGameScreen();
    platform.Type("1,2\r1\r");

    EXPECT_EQ(RunOne(Stage::AskStarter), Stage::PlayerTurn);

    EXPECT_EQ(TrimmedRowText(Shown(), 18), std::string(texts::starterPrompt) + "? 1,2");
    EXPECT_EQ(TrimmedRowText(Shown(), 20), "Redo from start");
    EXPECT_EQ(TrimmedRowText(Shown(), 21), std::string(texts::starterPrompt) + "? 1");
    EXPECT_EQ(Beeps(), 0u);
}

// Each redo puts the prompt three rows lower, at 18, 21 and 24, so the next message would fall
// below row 25. After the five redos, the 7 is refused as out of range and the 1 is taken.
TEST_F(GameScreenTest, RepeatedRedoFromStartNeverLeavesTheGridScrolled) {
    ShowGameScreen();
    // The third refused field scrolls the text area; the fourth and fifth scroll it further.
    platform.Type("1,2\r1,2\r1,2\r1,2\r1,2\r7\r1\r");

    EXPECT_EQ(RunOne(Stage::AskStarter), Stage::PlayerTurn);

    // A single scroll left standing would move all of these up by one row, so fixed row numbers
    // are enough to catch it.
    EXPECT_EQ(Row(2, 1, 22), "\xB3 Your points:  0    \xB3");
    EXPECT_EQ(Row(6, 34, 13), "  1 \xB3 2 \xB3 3  ");
    EXPECT_EQ(Row(8, 34, 13), "  4 \xB3 5 \xB3 6  ");
    EXPECT_EQ(Row(10, 34, 13), "  7 \xB3 8 \xB3 9  ");
    EXPECT_EQ(TrimmedRowText(Shown(), 18), std::string(texts::starterPrompt) + "? 1");
    for (int row = 19; row <= 25; ++row) {
        EXPECT_EQ(TrimmedRowText(Shown(), row), "") << "row " << row;
    }
    EXPECT_EQ(Beeps(), 0u);
}

// Three redos cause the scroll, then 12 is refused by the stage itself. Were its cells blanked on
// another row, the 2 typed over the 12 would leave 22.
TEST_F(GameScreenTest, RefusedAnswerAfterAScrollIsBlankedOnThePromptRow) {
    ShowGameScreen();
    platform.Type("1,2\r1,2\r1,2\r12\r2\r");

    EXPECT_EQ(RunOne(Stage::AskStarter), Stage::ComputerTurn);

    EXPECT_EQ(Row(6, 34, 13), "  1 \xB3 2 \xB3 3  ");
    EXPECT_EQ(TrimmedRowText(Shown(), 18), std::string(texts::starterPrompt) + "? 2");
    EXPECT_EQ(Beeps(), 1u);  // for the two characters of 12
}

TEST_F(GameScreenTest, ZeroEndsTheProgramWithStatusZero) {
    ShowGameScreen();
    platform.Type("0\r");

    // Run is used because it reports the exit status. Had the stage asked again, the script would
    // have run out and the status would be empty.
    const RunEnd end = Run(Stage::AskStarter);

    ASSERT_TRUE(end.exitStatus.has_value());
    EXPECT_EQ(*end.exitStatus, 0);
    EXPECT_EQ(TrimmedRowText(Shown(), 19), "");  // no further prompt
}

}  // namespace
}  // namespace noughts::test
