// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/screen_model.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/headless/screen_text.hpp"

namespace noughts {
namespace {

// Drives the screen model through its writing rules and compares the resulting cells and cursor.
// The rules are rows of a table: each WritingCase holds a function that works on a cleared screen,
// and one parameterised test runs it, then reads back the listed cells and the cursor. The tests
// after the table check the cursor's visible column, colours, clearing, scrolling and the revision
// counter on a model of their own. Write hands a string over in one WriteText call, since whether
// a text fits in its row is judged for the whole call.
void Write(ScreenModel& screen, const std::string& text, bool lineEnd = false) {
    screen.WriteText(text.data(), static_cast<int>(text.size()), lineEnd);
}

// Rows and columns count from 1. The length of `text` decides how many cells are read back, so a
// trailing space in it asserts that the cell after the text is blank.
struct CellsAt {
    int row = 1;
    int column = 1;
    std::string text;
};

// An empty `cells` list checks the cursor alone. A cursorColumn of 81 stands for the pending wrap:
// column 80 has been written, but the cursor has not yet left the row.
struct WritingCase {
    const char* name = "";
    std::function<void(ScreenModel&)> ops;
    std::vector<CellsAt> cells;
    int cursorRow = 1;
    int cursorColumn = 1;
};

// Rows are numbered into their first cells, so that a scroll shows as shifted labels.
void LabelRows(ScreenModel& screen) {
    // Moving the cursor for each label, without line ends, lets rows 24 and 25 be labelled without
    // a scroll. Expected labels such as "r2 " include the space, because "r2" alone would also
    // match r20 to r25.
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        screen.MoveCursor(row, 1);
        Write(screen, "r" + std::to_string(row));
    }
}

class ScreenWriting : public testing::TestWithParam<WritingCase> {};

TEST_P(ScreenWriting, CellsAndCursor) {
    const WritingCase& c = GetParam();
    ScreenModel screen;
    // Clear also puts the cursor at row 1, column 1, where the cases that do not move it first
    // begin to write.
    screen.Clear();
    c.ops(screen);
    for (const CellsAt& expected : c.cells) {
        EXPECT_EQ(
            RowText(screen, expected.row, expected.column, static_cast<int>(expected.text.size())),
            expected.text)
            << "row " << expected.row << ", column " << expected.column;
    }
    EXPECT_EQ(screen.CursorRow(), c.cursorRow);
    EXPECT_EQ(screen.CursorColumn(), c.cursorColumn);
}

// From column 6 these 68 characters end in column 73; text80 below fills a row exactly.
const std::string text68(68, 'a');
const std::string text80(80, 'b');

// The last argument turns each case's name into part of its test name, so GoogleTest needs the
// names to be unique and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Rules, ScreenWriting,
    testing::Values(WritingCase{"TextEndsWithoutScrolling",
                                [](ScreenModel& s) {
                                    // The line end goes from row 23 to row 24. Only leaving row 24
                                    // scrolls, so the text must still be on row 23 afterwards.
                                    s.MoveCursor(23, 6);
                                    Write(s, text68, true);
                                },
                                {{23, 6, text68}, {23, 74, " "}},
                                24,
                                1},
                    WritingCase{"TextEndingInColumn80LeavesPendingWrap",
                                [](ScreenModel& s) {
                                    // Columns 76 to 80 take the five characters. The wrap waits
                                    // for the next character, so the cursor stays on row 5.
                                    s.MoveCursor(5, 76);
                                    Write(s, "abcde");
                                },
                                {{5, 76, "abcde"}},
                                5,
                                81},
                    WritingCase{"LineEndAfterColumn80MovesOneRow",
                                [](ScreenModel& s) {
                                    // The line end uses up the pending wrap. If both moved the
                                    // cursor, it would end on row 7 and leave an empty row
                                    // between.
                                    s.MoveCursor(5, 76);
                                    Write(s, "abcde", true);
                                },
                                {{5, 76, "abcde"}, {6, 1, " "}},
                                6,
                                1},
                    WritingCase{"FitRuleMovesTextThatDoesNotFit",
                                [](ScreenModel& s) {
                                    // Three cells are left in columns 78 to 80 for five
                                    // characters, so the whole text moves to row 11 and those
                                    // three cells stay blank.
                                    s.MoveCursor(10, 78);
                                    Write(s, "12345");
                                },
                                {{10, 78, "   "}, {11, 1, "12345"}},
                                11,
                                6},
                    WritingCase{"FitRuleKeepsTextThatFits",
                                [](ScreenModel& s) {
                                    // The boundary of the fit rule: five cells are left for five
                                    // characters, so the text stays on its row.
                                    s.MoveCursor(10, 76);
                                    Write(s, "12345");
                                },
                                {{10, 76, "12345"}, {11, 1, " "}},
                                10,
                                81},
                    WritingCase{"LongTextFromColumn1WrapsWithoutLineEndFirst",
                                [](ScreenModel& s) { Write(s, text80 + "cd"); },
                                {{1, 1, text80}, {2, 1, "cd "}},
                                2,
                                3},
                    WritingCase{"PendingWrapWithTextGoesToNextRow",
                                [](ScreenModel& s) {
                                    // The first text leaves the cursor at column 81 of row 1; only
                                    // the "x" carries out the wrap, and it lands in row 2, column
                                    // 1.
                                    Write(s, text80);
                                    Write(s, "x");
                                },
                                {{2, 1, "x"}},
                                2,
                                2},
                    WritingCase{"EmptyTextWithLineEnd",
                                [](ScreenModel& s) {
                                    // With no characters to write, the line end still moves from
                                    // row 3 to row 4, column 1.
                                    s.MoveCursor(3, 40);
                                    Write(s, "", true);
                                },
                                {},
                                4,
                                1},
                    WritingCase{"LineEndNeverBlanksTheRowItLeaves",
                                [](ScreenModel& s) {
                                    Write(s, "keep me");
                                    s.MoveCursor(1, 1);
                                    // Writes the same "k" over the first cell and ends the line;
                                    // the "eep me" after it must survive, so a line end may not
                                    // clear the rest of its row.
                                    Write(s, "k", true);
                                },
                                {{1, 1, "keep me"}},
                                2,
                                1},
                    WritingCase{"LineEndOnRow24ScrollsAndKeepsRow25",
                                [](ScreenModel& s) {
                                    LabelRows(s);
                                    s.MoveCursor(24, 10);
                                    // Rows 1 to 24 move up by one: r1 is lost, r24 arrives on row
                                    // 23 and row 24 becomes blank. Row 25 is outside the scrolled
                                    // area and keeps its label.
                                    s.LineEnd();
                                },
                                {{1, 1, "r2 "}, {23, 1, "r24"}, {24, 1, "   "}, {25, 1, "r25"}},
                                24,
                                1},
                    WritingCase{"LineEndOnRow25ScrollsTextAreaOnly",
                                [](ScreenModel& s) {
                                    LabelRows(s);
                                    s.MoveCursor(25, 10);
                                    // The cursor leaves row 25 for row 24, so text that follows
                                    // goes into the scrolled area.
                                    s.LineEnd();
                                },
                                {{1, 1, "r2 "}, {24, 1, "   "}, {25, 1, "r25"}},
                                24,
                                1},
                    WritingCase{"WrapOnRow24Scrolls",
                                [](ScreenModel& s) {
                                    s.MoveCursor(24, 79);
                                    s.PutChar('a');
                                    // The "b" fills column 80 without scrolling. The "c" then
                                    // carries out the wrap, which scrolls "ab" up to row 23 before
                                    // "c" is written on row 24.
                                    s.PutChar('b');
                                    s.PutChar('c');
                                },
                                {{23, 79, "ab"}, {24, 1, "c"}},
                                24,
                                2},
                    WritingCase{"WriteSpacesCountsModulo80",
                                [](ScreenModel& s) {
                                    Write(s, std::string(80, 'z'));
                                    s.MoveCursor(1, 1);
                                    // 100 modulo 80 is 20, so columns 1 to 20 become blank and the
                                    // "z" in column 21 stays. The row is filled first so that the
                                    // blanks can be told from untouched cells.
                                    s.WriteSpaces(100);
                                },
                                {{1, 1, std::string(20, ' ') + "z"}},
                                1,
                                21},
                    WritingCase{"WriteSpaces80AndNegativeWriteNothing",
                                [](ScreenModel& s) {
                                    s.MoveCursor(2, 5);
                                    // 80 modulo 80 is 0, so a full row's worth of spaces writes as
                                    // little as 0 or a negative count does.
                                    s.WriteSpaces(80);
                                    s.WriteSpaces(0);
                                    s.WriteSpaces(-3);
                                },
                                {},
                                2,
                                5},
                    WritingCase{"TabToFromColumn1",
                                [](ScreenModel& s) {
                                    Write(s, std::string(80, 'z'));
                                    s.MoveCursor(1, 1);
                                    // Tabbing writes spaces over what it passes: 34 blanks in
                                    // columns 1 to 34, with the "z" in column 35 left under the
                                    // cursor.
                                    s.TabTo(35);
                                },
                                {{1, 1, std::string(34, ' ') + "z"}},
                                1,
                                35},
                    WritingCase{"TabToPastColumnEndsLineFirst",
                                [](ScreenModel& s) {
                                    s.MoveCursor(2, 1);
                                    Write(s, std::string(80, 'z'));
                                    s.MoveCursor(1, 40);
                                    // Column 35 lies to the left of column 40, so the line ends
                                    // first and the 34 blanks go to row 2, which was filled
                                    // beforehand to make them show.
                                    s.TabTo(35);
                                },
                                {{2, 1, std::string(34, ' ') + "z"}},
                                2,
                                35},
                    WritingCase{"TabToSameColumnWritesNothing",
                                [](ScreenModel& s) {
                                    s.MoveCursor(1, 35);
                                    // The cursor is not past the column, so there is no line end
                                    // either.
                                    s.TabTo(35);
                                },
                                {},
                                1,
                                35},
                    WritingCase{"TabToWrapsLargeColumnsAndTakesZeroAsOne",
                                [](ScreenModel& s) {
                                    s.TabTo(85);
                                    s.MoveCursor(3, 7);
                                    // Zero counts as column 1, which is left of column 7, so the
                                    // line ends and the cursor comes to row 4, column 1.
                                    s.TabTo(0);
                                },
                                {},
                                4,
                                1},
                    WritingCase{"TabToFromPendingWrap",
                                [](ScreenModel& s) {
                                    Write(s, text80);
                                    // A pending wrap counts as column 81, past 80. The line
                                    // therefore ends first, and 79 spaces on row 2 bring the
                                    // cursor to column 80.
                                    s.TabTo(80);
                                },
                                {{2, 1, std::string(79, ' ')}},
                                2,
                                80},
                    WritingCase{"MoveCursorEndsPendingWrap",
                                [](ScreenModel& s) {
                                    Write(s, text80);
                                    // Moving the cursor drops the pending wrap, so "q" replaces
                                    // the "b" in column 80 and nothing reaches row 2.
                                    s.MoveCursor(1, 80);
                                    s.PutChar('q');
                                },
                                {{1, 80, "q"}, {2, 1, " "}},
                                1,
                                81}),
    [](const testing::TestParamInfo<WritingCase>& param) { return param.param.name; });

TEST(ScreenModel, PendingWrapShowsTheCursorOnColumn80) {
    ScreenModel screen;
    Write(screen, text80);
    EXPECT_EQ(screen.CursorColumn(), 81);
    // No column 81 exists to draw the cursor in, so the visible position stops at 80.
    EXPECT_EQ(screen.VisibleCursorColumn(), 80);
}

TEST(ScreenModel, ColoursFoldBlinkAndBackground) {
    ScreenModel screen;
    screen.SetColours(27, 14, 6);
    // Foreground 27 is 16 + 11, which folds to colour 11 with blinking; background 14 folds to 14
    // - 8 = 6. The getters below still return the numbers as they were set.
    EXPECT_EQ(screen.CurrentAttribute(), (Attribute{11, 6, true}));
    EXPECT_EQ(screen.Foreground(), 27);
    EXPECT_EQ(screen.Background(), 14);
    EXPECT_EQ(screen.BorderColour(), 6);
    screen.SetColours(10, 6, 6);
    EXPECT_EQ(screen.CurrentAttribute(), (Attribute{10, 6, false}));
}

TEST(ScreenModel, WritingUsesCurrentAttributeAndOldCellsKeepTheirs) {
    ScreenModel screen;
    screen.SetColours(14, 6, 0);
    screen.PutChar('a');
    screen.SetColours(30, 2, 0);
    screen.PutChar('b');
    EXPECT_EQ(screen.At(1, 1), (Cell{'a', Attribute{14, 6, false}}));
    // 30 is 16 + 14: the same foreground as the first cell, now blinking.
    EXPECT_EQ(screen.At(1, 2), (Cell{'b', Attribute{14, 2, true}}));
    EXPECT_TRUE(screen.AnyBlinking());
}

TEST(ScreenModel, ClearBlanksAllRowsInCurrentAttribute) {
    ScreenModel screen;
    // The last cell of row 25 is out of a scroll's reach, so a Clear that covered only the
    // scrolled rows would fail here. Writing it also leaves a pending wrap for Clear to end.
    screen.MoveCursor(25, 80);
    screen.PutChar('x');
    screen.SetColours(10, 6, 6);
    screen.Clear();
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            ASSERT_EQ(screen.At(row, column), (Cell{' ', Attribute{10, 6, false}}));
        }
    }
    EXPECT_EQ(screen.CursorRow(), 1);
    EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(ScreenModel, ScrollBlanksRow24InCurrentAttribute) {
    ScreenModel screen;
    screen.SetColours(4, 2, 0);
    screen.MoveCursor(24, 1);
    screen.LineEnd();
    EXPECT_EQ(screen.At(24, 1).attribute, (Attribute{4, 2, false}));
    // Row 25 keeps the default attribute, because the scroll neither moves nor blanks it.
    EXPECT_EQ(screen.At(25, 1).attribute, Attribute{});
    EXPECT_EQ(screen.ScrollCount(), 1u);
}

TEST(ScreenModel, RevisionCountsChangesOnly) {
    ScreenModel screen;
    const auto start = screen.Revision();
    // Each of these four calls leaves the model as it is: the cursor is already at row 1, column
    // 1, the text is empty, 80 spaces count as none, and the cursor is already hidden.
    screen.MoveCursor(1, 1);
    screen.WriteText("", 0, false);
    screen.WriteSpaces(80);
    screen.SetCursorVisible(false);
    EXPECT_EQ(screen.Revision(), start);
    screen.PutChar('a');
    EXPECT_GT(screen.Revision(), start);
    const auto afterChar = screen.Revision();
    // Showing the cursor changes no cell but still counts as a change.
    screen.SetCursorVisible(true);
    EXPECT_GT(screen.Revision(), afterChar);
}

}  // namespace
}  // namespace noughts
