// SPDX-License-Identifier: GPL-2.0-or-later

#include <string>

#include "game/entry_check.hpp"
#include "game/tests/game_fixture.hpp"
#include "game/texts.hpp"
#include "game/title.hpp"

namespace noughts::test {
namespace {

using TitleTest = GameTest;

// Types nothing, so the stage draws the title, reaches its first prompt and the run ends there
// with scriptEnded. What is checked is the screen as it stands while waiting for the strength.
TEST_F(TitleTest, ShowsTheTitleRowsAndThePrompt) {
    EXPECT_TRUE(Run(Stage::SelectLevel).scriptEnded);

    // DrawTitle writes both halves on one row in two colours, so the expected row is their sum: 12
    // blanks put the x's on columns 13, 17 and 21, and 5 more after column 21 put the o's on 27,
    // 31 and 35.
    const std::string crossesAndNoughts =
        std::string(texts::titleCrosses) + std::string(texts::titleNoughts);
    const struct {
        int row;
        std::string text;
    } rows[] = {
        {1, std::string(texts::presenterLine)},
        {2, ""},
        {3, "           D    W    E    X       vestridane         (1990)"},
        {4, ""},
        {5, std::string(texts::creditLine)},
        {6, ""},
        {7, ""},
        {8, crossesAndNoughts},
        {9, ""},
        {10, crossesAndNoughts},
        {11, ""},
        {12, crossesAndNoughts},
        {13, ""},
        {14, ""},
        {15, std::string(texts::firstNotice)},
        {16, std::string(texts::secondNotice)},
        {17, ""},
        {18, ""},
        {19, std::string(texts::levelPrompt)},
        {20, ""},
        {25, ""},
    };
    for (const auto& expected : rows) {
        EXPECT_EQ(TrimmedRowText(Shown(), expected.row), expected.text) << "row " << expected.row;
    }
    EXPECT_EQ(Row(1, 8, 17), "noughts presents:");
    EXPECT_EQ(Row(8, 13, 1) + Row(8, 17, 1) + Row(8, 21, 1), "xxx");
    EXPECT_EQ(Row(8, 27, 1) + Row(8, 31, 1) + Row(8, 35, 1), "ooo");

    const Attribute green = Colour(10, 6);
    EXPECT_EQ(Colours(1, 8), green);
    EXPECT_EQ(Colours(3, 12), green);
    EXPECT_EQ(Colours(5, 1), green);
    // Rows 8 and 12 are the first and last turns of the drawing loop, so both colours must be set
    // anew on each turn.
    EXPECT_EQ(Colours(8, 13), Colour(11, 6));
    EXPECT_EQ(Colours(12, 21), Colour(11, 6));
    EXPECT_EQ(Colours(8, 27), Colour(14, 6));
    EXPECT_EQ(Colours(12, 35), Colour(14, 6));
    EXPECT_EQ(Colours(14, 1), green);
    EXPECT_EQ(Colours(15, 4), green);
    EXPECT_EQ(Colours(16, 68), green);
    EXPECT_EQ(Colours(19, 45), green);
    EXPECT_EQ(Colours(25, 80), green);  // the whole screen is cleared to brown
    EXPECT_EQ(Shown().BorderColour(), 6);
    EXPECT_EQ(Beeps(), 0u);
}

// Each refused answer is blanked where it was typed and the prompt comes back on row 19.
struct Refusal {
    const char* answer;
    int blanks;  // cells from row 19, column 46 that the answer covered
    // One for an answer that is not a single digit, none for a digit that names no strength.
    std::size_t beeps;
};

class StrengthRefusalTest : public GameTest, public testing::WithParamInterface<Refusal> {};

TEST_P(StrengthRefusalTest, BlanksTheAnswerAndAsksAgain) {
    const Refusal& refusal = GetParam();
    // Set beforehand so that a refused answer that still changed the level would show.
    state.level = Strength::Medium;
    platform.Type(refusal.answer);
    platform.Type("\r");

    EXPECT_TRUE(Run(Stage::SelectLevel).scriptEnded);

    // One cell more than the answer covered is read, which also gives the empty answer a cell to
    // check.
    EXPECT_EQ(Row(19, 46, refusal.blanks + 1), std::string(refusal.blanks + 1, ' '));
    EXPECT_EQ(Colours(19, 46), Colour(10, 6));
    EXPECT_EQ(TrimmedRowText(Shown(), 19), std::string(texts::levelPrompt));
    EXPECT_EQ(Shown().CursorRow(), 19);
    EXPECT_EQ(Shown().CursorColumn(), 46);
    EXPECT_EQ(Beeps(), refusal.beeps);
    EXPECT_EQ(state.level, Strength::Medium);
    // CheckDigitEntry never clears a set flag, so one left over here would make the next valid
    // answer fail too.
    EXPECT_EQ(state.entryError, 0);
    EXPECT_EQ(state.rejected, 0);
}

// Blanks around a digit count as characters: " 2" has length 2 and is refused like "12".
INSTANTIATE_TEST_SUITE_P(Answers, StrengthRefusalTest,
                         testing::Values(Refusal{"12", 2, 1}, Refusal{"7", 1, 0},
                                         Refusal{"0", 1, 0}, Refusal{"", 0, 1}, Refusal{" 2", 2, 1},
                                         Refusal{"2 ", 2, 1}, Refusal{"a", 1, 1}));

// Seven rows, three pairs and three more rows make 7 + 6 + 3 = 16, so the cursor ends on row 17.
// The title loop changes colours, and the last change must go back to 10 for the text that
// follows.
TEST_F(TitleTest, DrawTitleLeavesTheCursorAtRowSeventeenInColourTen) {
    console.SetUpScreen();
    console.SetColour(10, 6, 6);
    console.ClearScreen();
    DrawTitle(console);
    EXPECT_EQ(console.Screen().CursorRow(), 17);
    EXPECT_EQ(console.Screen().CursorColumn(), 1);
    EXPECT_EQ(console.Screen().Foreground(), 10);
}

// 12 is refused with a beep, 7 is a digit without a strength and is refused silently, and 3 is
// accepted: one beep in all.
TEST_F(TitleTest, AValidStrengthLeadsToTheGameScreen) {
    platform.Type("12\r7\r3\r");

    EXPECT_EQ(RunOne(Stage::SelectLevel), Stage::StartGame);
    EXPECT_EQ(state.level, Strength::Unbeatable);
    EXPECT_EQ(Beeps(), 1u);
}

// "/" and ":" are the characters just below '0' and just above '9', so they catch a range check
// that is off by one. 0 passes, because whether a digit has a meaning is for the caller to decide.
TEST_F(TitleTest, EntryCheckAcceptsOnlyOneDigit) {
    const struct {
        const char* entry;
        int length;
        int error;
    } cases[] = {{"5", 1, 0}, {"0", 1, 0}, {"9", 1, 0},    {"", 0, 1},   {"10", 2, 1},
                 {"/", 1, 1}, {":", 1, 1}, {"\xAF", 1, 1}, {" 5 ", 3, 1}};
    for (const auto& c : cases) {
        GameState fresh{};
        CheckDigitEntry(fresh, c.entry);
        EXPECT_EQ(fresh.entryLength, c.length) << '"' << c.entry << '"';
        EXPECT_EQ(fresh.entryError, c.error) << '"' << c.entry << '"';
    }
    // A good entry leaves an error already set in place; whoever handles the error has to reset
    // it.
    GameState flagged{};
    flagged.entryError = 1;
    CheckDigitEntry(flagged, "5");
    EXPECT_EQ(flagged.entryError, 1);
}

}  // namespace
}  // namespace noughts::test
