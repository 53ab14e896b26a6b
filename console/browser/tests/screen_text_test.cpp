// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/screen_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace noughts {
namespace {

void Write(ScreenModel& screen, int row, int column, const std::string& text) {
    screen.MoveCursor(row, column);
    screen.WriteText(text.data(), static_cast<int>(text.size()), false);
}

TEST(ScreenText, RowsAsUnicodeWithoutTrailingBlanks) {
    ScreenModel screen;
    screen.Clear();
    // A board row and the rule under it, in code page 437: 0xB3 is a vertical line, 0xC4 and
    // 0xC5 the horizontal line and the cross, 0x01 the smiley, 0xFE a small square.
    Write(screen, 1, 5, "o \xB3 2 \xB3 3   ");
    Write(screen, 2, 4, "\xC4\xC4\xC4\xC5\xC4");
    Write(screen, 4, 1, "\x01 \xFE");
    Write(screen, 25, 80, "!");
    std::string expected = "    o │ 2 │ 3\n   ───┼─\n\n☺ ■";
    expected += std::string(21, '\n');
    expected += std::string(79, ' ') + "!";
    EXPECT_EQ(ScreenText(screen), expected);
}

TEST(ScreenText, ABlankScreenIsTwentyFiveEmptyRows) {
    ScreenModel screen;
    screen.Clear();
    EXPECT_EQ(ScreenText(screen), std::string(24, '\n'));
}

}  // namespace
}  // namespace noughts
