// SPDX-License-Identifier: GPL-2.0-or-later

#include <string>

#include "console/tests/console_fixture.hpp"

namespace noughts {
namespace {

using ConsoleOutput = ConsoleTest;

// The fixture has already set the screen up, so the call here is the second one. It must keep the
// colours and the text and present nothing.
TEST_F(ConsoleOutput, FirstSetUpEntersTextModeAndLaterOnesChangeNothing) {
    EXPECT_TRUE(platform.TextModeEntered());
    EXPECT_EQ(Shown().CurrentAttribute(), (Attribute{7, 0, false}));
    EXPECT_FALSE(Shown().CursorVisible());
    console.SetColour(10, 6, 6);
    console.ClearScreen();
    console.WriteText("stays", false);
    const int presents = platform.PresentCount();
    console.SetUpScreen();
    EXPECT_EQ(platform.PresentCount(), presents);
    EXPECT_EQ(console.Screen().CurrentAttribute(), (Attribute{10, 6, false}));
    EXPECT_EQ(RowText(console.Screen(), 1, 1, 5), "stays");
}

// Each write goes on where the last one stopped: "seen" fills columns 10 to 13 and the number 14
// to 17, with a blank for the sign and one behind the digits.
TEST_F(ConsoleOutput, EveryWriteIsShownWhenItReturns) {
    console.MoveCursor(5, 10);
    console.WriteText("seen", false);
    EXPECT_EQ(RowText(Shown(), 5, 10, 4), "seen");
    console.WriteNumber(0.5f, false);
    EXPECT_EQ(RowText(Shown(), 5, 14, 4), " .5 ");
    console.TabTo(30);
    EXPECT_EQ(Shown().CursorColumn(), 30);
    console.WriteSpaces(3);
    EXPECT_EQ(Shown().CursorColumn(), 33);
}

// A count of 80, a whole row, writes as little as 0 does, and moving the cursor to where it
// already stands is no change either.
TEST_F(ConsoleOutput, WritesThatChangeNothingShowNothing) {
    const int presents = platform.PresentCount();
    console.WriteText("", false);
    console.WriteSpaces(0);
    console.WriteSpaces(80);
    console.MoveCursor(1, 1);
    EXPECT_EQ(platform.PresentCount(), presents);
}

// Clearing has to fill every cell with the current background, the bottom row included, not just
// blank the characters.
TEST_F(ConsoleOutput, ClearAfterBrownColoursMakesTheWholeScreenBrown) {
    console.SetColour(10, 6, 6);
    console.ClearScreen();
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            ASSERT_EQ(AttributeAt(Shown(), row, column).background, 6);
        }
    }
    EXPECT_EQ(Shown().BorderColour(), 6);
}

// 27 is 16 + 11: the 16 becomes the attribute's flag and 11 the foreground. The later 15 is below
// 16 and clears the flag. Nothing is written after the colours change, so the checks read the
// console's own screen and not the copy presented last.
TEST_F(ConsoleOutput, OmittedColoursKeepTheirValues) {
    console.SetColour(10, 6, 6);
    console.SetColour(27);
    EXPECT_EQ(console.Screen().CurrentAttribute(), (Attribute{11, 6, true}));
    EXPECT_EQ(console.Screen().BorderColour(), 6);
    console.SetColour(15, 4);
    EXPECT_EQ(console.Screen().CurrentAttribute(), (Attribute{15, 4, false}));
    EXPECT_EQ(console.Screen().BorderColour(), 6);
}

// A number is never split across rows. " 1.5 " needs five cells: from column 77 only four are
// left, so it moves to row 4 as a whole, while from column 76 it just fits. Ending the line after
// that full row moves down one row, not two.
TEST_F(ConsoleOutput, NumberFollowsTheFitRule) {
    console.MoveCursor(3, 77);
    console.WriteNumber(1.5f, false);  // " 1.5 " does not fit into columns 77..80
    EXPECT_EQ(RowText(Shown(), 3, 77, 4), "    ");
    EXPECT_EQ(RowText(Shown(), 4, 1, 5), " 1.5 ");
    console.MoveCursor(3, 76);
    console.WriteNumber(1.5f, true);
    EXPECT_EQ(RowText(Shown(), 3, 76, 5), " 1.5 ");
    EXPECT_EQ(Shown().CursorRow(), 4);
    EXPECT_EQ(Shown().CursorColumn(), 1);
}

// " 1.5 " covers columns 10 to 14 and " 2 " only 10 to 12, so whoever writes a new score over an
// old one has to deal with the two cells behind it.
TEST_F(ConsoleOutput, ScoreFromOneAndAHalfToTwoIsTwoCharactersShorter) {
    console.MoveCursor(3, 10);
    console.WriteNumber(1.5f, false);
    EXPECT_EQ(Shown().CursorColumn(), 15);
    console.MoveCursor(3, 10);
    console.WriteNumber(2.0f, false);
    EXPECT_EQ(RowText(Shown(), 3, 10, 3), " 2 ");
    EXPECT_EQ(Shown().CursorColumn(), 13);
}

// The codes are those of "x", "o" and the blank; a cell never written to, down to the last one in
// row 25, reads as a blank.
TEST_F(ConsoleOutput, ScreenCharAtReadsBackMarksAndBlanks) {
    console.MoveCursor(8, 40);
    console.WriteText("x", true);
    console.MoveCursor(10, 44);
    console.WriteText("o", true);
    EXPECT_EQ(console.ScreenCharAt(8, 40), 120);
    EXPECT_EQ(console.ScreenCharAt(10, 44), 111);
    EXPECT_EQ(console.ScreenCharAt(25, 80), 32);
    console.ClearScreen();
    EXPECT_EQ(console.ScreenCharAt(8, 40), 32);
}

// These codes are above 127 and would come back negative if they passed through a signed char
// unconverted.
TEST_F(ConsoleOutput, HighCodesAreKeptByteForByte) {
    const Text box{cp437::boxTopLeft, cp437::boxHorizontal, cp437::guillemet, cp437::blackSquare};
    console.WriteText(box, false);
    EXPECT_EQ(console.ScreenCharAt(1, 1), 218);
    EXPECT_EQ(console.ScreenCharAt(1, 3), 175);
    EXPECT_EQ(console.ScreenCharAt(1, 4), 254);
    EXPECT_EQ(RowText(Shown(), 1, 1, 4), box);
}

TEST_F(ConsoleOutput, CursorStaysHiddenOutsideLineEntry) {
    console.MoveCursor(12, 12);
    console.WriteText("abc", false);
    EXPECT_FALSE(Shown().CursorVisible());
}

// EndProgram only records the end and returns. The tone lasts half a second, so a stop before its
// end shows that it was cut off.
TEST_F(ConsoleOutput, EndProgramStopsTonesAndExitsWithZero) {
    console.PlayTone(523, 0.5f);
    console.EndProgram();
    EXPECT_EQ(console.End(), ProgramEnd::WithStatus(0));
    ASSERT_EQ(platform.ToneStops().size(), 1u);
    EXPECT_LT(platform.ToneStops().front(), platform.Tones().front().End());
}

// Noon gives one fixed seed, and so one fixed first number. The exact comparison works because the
// numerator fits into a float's 24 bits and the divisor is 2 to the power of 24.
TEST_F(ConsoleOutput, ReseedFromClockUsesLocalTime) {
    platform.SetLocalTime(TimeOfDay{12, 0, 0, 0});
    console.ReseedFromClock();
    EXPECT_EQ(console.RandomUnit(), 9236419.0f / 16777216.0f);
}

}  // namespace
}  // namespace noughts
