// SPDX-License-Identifier: GPL-2.0-or-later

// A terminal setting that the user changes at the shell while the game is stopped is the
// user's from then on: the game, continued, takes the terminal again and at its end gives it
// back with that setting, not with the one it found at its start.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

TEST(StopSettingsTest, ASettingChangedWhileStoppedIsTheUsersAfterTheEnd) {
    GamePane::Options options;
    options.fromInteractiveShell = true;
    GamePane pane(options);
    ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
    pane.Answer("1");
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));

    pane.Press({"C-z"});
    ASSERT_TRUE(pane.Tmux().WaitForText("Stopped"));
    // Flow control off: Ctrl+S and Ctrl+Q become ordinary keys at the shell.
    const auto changed = pane.RunAtShellPrompt("stty -ixon; stty -g");
    ASSERT_TRUE(changed);
    ASSERT_NE(*changed, pane.TerminalSettingsBefore()) << "the shell's setting did not change";

    pane.Type("fg");
    pane.Press({"Enter"});
    ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt again"));
    pane.Answer("0");
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(*changed), 0);
}

}  // namespace
}  // namespace noughts::e2e
