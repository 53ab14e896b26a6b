// SPDX-License-Identifier: GPL-2.0-or-later

// A whole game in the window played by the mouse, as a player with a mouse plays it: the
// strength and who starts on the keys, every move a click on its square, a click between
// games for the next one. Each click must type what the console's targets type for it, and
// the window show, pixel for pixel, what the console shows for those keys.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/board_play.hpp"
#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

// Where the label of a free square stands on the screen shown.
std::optional<std::pair<int, int>> LabelCell(const ScreenModel& screen, int square) {
    for (int row = 6; row <= 10; ++row) {
        for (int column = 35; column <= 45; ++column) {
            if (screen.At(row, column).code == '0' + square) {
                return std::pair{row, column};
            }
        }
    }
    return std::nullopt;
}

TEST(WindowPointer, AWholeGameByClicksOnTheSquaresAndAClickForTheNextGame) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());
    session.Type(Answer("1"));
    ASSERT_TRUE(session.ExpectShown());
    session.Type(Answer("1"));  // the player starts
    auto screen = session.ExpectShown();
    ASSERT_TRUE(screen);

    int moves = 0;
    while (!Shows(*screen, "Press a key or")) {
        ASSERT_TRUE(Shows(*screen, "Give me your move")) << ScreenText(*screen);
        const int square = test::ChooseSquare(ReadBoard(*screen));
        const auto cell = LabelCell(*screen, square);
        ASSERT_TRUE(cell) << "no label " << square << " on\n" << ScreenText(*screen);
        // The click lands beside the label, on the compartment's edge.
        session.Click(cell->first, cell->second + (moves % 2 == 0 ? 1 : -1),
                      {Key::Character(static_cast<std::uint8_t>('0' + square)),
                       Key::Character(keycode::enter)});
        screen = session.ExpectShown();
        ASSERT_TRUE(screen);
        ++moves;
    }
    EXPECT_GE(moves, 3);

    // Between games a click anywhere is a key that starts the next one.
    session.Click(2, 2, {Key::Character(keycode::enter)});
    screen = session.ExpectShown();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(Shows(*screen, "Who starts")) << ScreenText(*screen);

    session.Type(Answer("0"));
    const auto status = session.WaitExit();
    ASSERT_TRUE(status) << "the program did not end; it wrote: " << session.Game().Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

// A press that slides off its square and is let go over another types nothing; the click
// after it is the move. The window must show the screen of that one move.
TEST(WindowPointer, APressThatSlidesOffTypesNothing) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());
    session.Type(Answer("1"));
    ASSERT_TRUE(session.ExpectShown());
    session.Type(Answer("1"));
    const auto screen = session.ExpectShown();
    ASSERT_TRUE(screen);
    const auto five = LabelCell(*screen, 5);
    const auto six = LabelCell(*screen, 6);
    const auto one = LabelCell(*screen, 1);
    ASSERT_TRUE(five && six && one) << ScreenText(*screen);
    session.Drag({*five, *six}, {});
    session.Drag({*five, {30, 1}}, {});  // let go outside the window
    session.Click(one->first, one->second, {Key::Character('1'), Key::Character(keycode::enter)});
    const auto after = session.ExpectShown();
    ASSERT_TRUE(after);
    // Neither square the presses slid off holds the player's mark; the computer's answer,
    // at Weak strength a random square, may take either.
    EXPECT_NE(after->At(five->first, five->second).code, 'x');
    EXPECT_NE(after->At(six->first, six->second).code, 'x');
}

}  // namespace
}  // namespace noughts::window_test
