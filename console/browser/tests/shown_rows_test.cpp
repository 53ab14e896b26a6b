// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/shown_rows.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace noughts {

// Checks which rows ShownRows reports as changed since its last update. Update compares the screen
// and blink phase with those of the call before, so each expectation depends on the calls above
// it. The answer is one range from first to last changed row, or nullopt when nothing differs.
// This operator stands outside the unnamed namespace so that GoogleTest can print a range.
std::ostream& operator<<(std::ostream& out, const ShownRows::Range& range) {
    return out << "rows " << range.first << " to " << range.last;
}

namespace {

using Range = ShownRows::Range;
// The first flag shows blinking characters, the second the cursor's underline.
constexpr BlinkPhase allShown{true, true};

class ShownRowsTest : public ::testing::Test {
protected:
    // This moves the cursor too, which adds no row to the range while the cursor is hidden.
    void Put(int row, int column, std::uint8_t code, int foreground = 10) {
        screen_.SetColours(foreground, 6, 6);
        screen_.MoveCursor(row, column);
        screen_.PutChar(code);
    }

    ScreenModel screen_{};
    ShownRows shown_{};
};

TEST_F(ShownRowsTest, EverythingAtFirstThenTheRowsFromTheFirstToTheLastChanged) {
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{1, 25}));
    EXPECT_EQ(shown_.Update(screen_, allShown), std::nullopt);
    Put(7, 40, 'x');
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{7, 7}));
    Put(12, 1, 'o');
    Put(3, 80, '5');
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{3, 12}));
    Put(25, 80, ' ', 14);  // a blank in another colour is a change
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{25, 25}));
    Put(25, 80, ' ', 14);  // writing what is there is none
    EXPECT_EQ(shown_.Update(screen_, allShown), std::nullopt);
    shown_.Forget();
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{1, 25}));
}

TEST_F(ShownRowsTest, ABlinkPhaseChangesTheRowsWithBlinkingCellsOnly) {
    // Adding 16 to a colour makes the cell blink. Row 8 does not blink and is reported only
    // because it lies between 6 and 10.
    Put(6, 36, 'x', 16 + 11);
    Put(10, 44, 'x', 16 + 11);
    Put(8, 40, 'o', 14);
    shown_.Update(screen_, allShown);
    EXPECT_EQ(shown_.Update(screen_, {false, true}), (Range{6, 10}));
    EXPECT_EQ(shown_.Update(screen_, {false, false}), std::nullopt);  // no cursor shown
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{6, 10}));
}

TEST_F(ShownRowsTest, TheCursorsUnderlineChangesItsRowWhereItIsAndWhereItWas) {
    screen_.MoveCursor(19, 46);
    screen_.SetCursorVisible(true);
    // Uses up the first update, which reports all rows.
    shown_.Update(screen_, allShown);
    EXPECT_EQ(shown_.Update(screen_, {true, false}), (Range{19, 19}));
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{19, 19}));
    screen_.MoveCursor(21, 1);
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{19, 21}));
    screen_.MoveCursor(21, 2);
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{21, 21}));
    screen_.SetCursorVisible(false);
    EXPECT_EQ(shown_.Update(screen_, allShown), (Range{21, 21}));
    EXPECT_EQ(shown_.Update(screen_, {true, false}), std::nullopt);
}

}  // namespace
}  // namespace noughts
