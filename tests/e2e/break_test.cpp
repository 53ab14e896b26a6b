// SPDX-License-Identifier: GPL-2.0-or-later

// Ctrl+C typed during an answer: the console's break sequence, then the end after a key;
// and so whatever came just before it, an Esc included.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

// Keys typed during the short pause after the break are dropped: presses until one is taken
// and the game has ended.
void PressUntilTheEnd(GamePane& pane) {
    const auto deadline = std::chrono::steady_clock::now() + TmuxSession::defaultTimeout;
    while (!pane.Tmux().Capture().Contains("after the game") &&
           std::chrono::steady_clock::now() < deadline) {
        pane.Type("k");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}

TEST(BreakTest, CtrlCDuringAnAnswerShowsTheBreakAndEndsWithStatusZeroAfterAKey) {
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Type("12");
    ASSERT_TRUE(pane.WaitForTextAt(19, 46, "12"));
    pane.Press({"Left", "Left", "C-c"});
    // The entry cursor goes to the end of the entry first: "*Break*" follows the answer.
    const auto broken = pane.WaitForTextAt(20, 1, "Hit any key to return to system");
    ASSERT_TRUE(broken);
    EXPECT_TRUE(RowReads(*broken, 19, std::string(levelPrompt) + "12*Break*"));
    EXPECT_TRUE(RowReads(*broken, 20, "Hit any key to return to system"));
    PressUntilTheEnd(pane);
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

TEST(BreakTest, CtrlCRightAfterEscStillBreaks) {
    GamePane pane;
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Type("12");
    ASSERT_TRUE(pane.WaitForTextAt(19, 46, "12"));
    // Esc and Ctrl+C sent together would be the terminal's Ctrl+Alt+C: the Esc comes first,
    // and is taken, on its own.
    pane.Press({"Escape"});
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the answer cleared by Esc"));
    pane.Press({"C-c"});
    const auto broken = pane.WaitForTextAt(20, 1, "Hit any key to return to system");
    ASSERT_TRUE(broken);
    // Esc clears the answer, then the break follows the prompt.
    EXPECT_TRUE(RowReads(*broken, 19, std::string(levelPrompt) + "*Break*"));
    EXPECT_TRUE(RowReads(*broken, 20, "Hit any key to return to system"));
    PressUntilTheEnd(pane);
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

}  // namespace
}  // namespace noughts::e2e
