// SPDX-License-Identifier: GPL-2.0-or-later

// A whole run in the window, as a player plays it: the title, games at strength 1 until the
// player has won one, and Esc. After every answer the window must show, pixel for pixel, the
// screen that the console shows for the same keys.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <optional>

#include "tests/support/board_play.hpp"
#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

TEST(WindowGame, TheTitleGamesToAWinWithItsBannerAndEscAsTheConsoleShowsThem) {
    WindowSession session;
    const auto title = session.ExpectShown();
    ASSERT_TRUE(title);
    ASSERT_TRUE(Shows(*title, "Choose level"));

    session.Type(Answer("1"));
    ASSERT_TRUE(session.ExpectShown());
    bool won = false;
    for (int game = 0; game < 12 && !won; ++game) {
        session.Type(Answer("1"));  // the player starts
        auto screen = session.ExpectShown();
        ASSERT_TRUE(screen);
        while (!Shows(*screen, "Press a key or")) {
            ASSERT_TRUE(Shows(*screen, "Give me your move")) << ScreenText(*screen);
            session.Type(Answer(std::to_string(test::ChooseSquare(ReadBoard(*screen)))));
            screen = session.ExpectShown();
            ASSERT_TRUE(screen);
        }
        // The banner of the player's win stands on row 14, the winning line blinks.
        won = Shows(*screen, "YOU");
        if (!won) {
            session.Type(Characters(" "));
            ASSERT_TRUE(session.ExpectShown());
        }
    }
    ASSERT_TRUE(won) << "no game won in twelve";

    session.Type({Escape()});
    const auto status = session.WaitExit();
    ASSERT_TRUE(status) << "the program did not end after Esc; it wrote: "
                        << session.Game().Output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << *status << "; the program wrote: " << session.Game().Output();
    EXPECT_EQ(session.ReplicaExitStatus(), 0);
    EXPECT_FALSE(session.X().Mapped(session.Window()));
}

}  // namespace
}  // namespace noughts::window_test
