// SPDX-License-Identifier: GPL-2.0-or-later

// Started with standard error closed (noughts 2>&-): the game sleeps at a prompt, follows a
// resize and plays as usual. Descriptor 2 must not be taken by what the game opens itself.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"
#include "tests/support/child_process.hpp"

namespace noughts::e2e {
namespace {

TEST(ClosedStandardError, TheGameSleepsAtAPromptFollowsAResizeAndPlays) {
    GamePane::Options options;
    options.launcher = {"sh", "-c", "exec \"$0\" 2>&-"};
    GamePane pane(options);
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    EXPECT_TRUE(test::AsleepWheneverLooked(*pid)) << "the game should wait asleep at the prompt";

    pane.Tmux().Resize(100, 30);
    const auto resized = pane.WaitFor(
        [](const GameScreen& s) { return s.Pane().Width() == 100 && ShowsStrengthPrompt(s); },
        "the strength prompt in the middle of the larger pane");
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->LeftColumn(), 11);
    EXPECT_TRUE(test::AsleepWheneverLooked(*pid));

    pane.Answer("1");
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));
    pane.Answer("0");
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

}  // namespace
}  // namespace noughts::e2e
