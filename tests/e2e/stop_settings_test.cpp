// SPDX-License-Identifier: GPL-2.0-or-later

// A terminal setting that the user changes at the shell while the game is stopped is the
// user's from then on: the game, continued, takes the terminal again and gives it back with
// that setting, not with the one it found at its start, however it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

struct EndCase {
    const char* name;
    int signal;  // 0: the player leaves at the who-starts prompt
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class StopSettingsTest : public testing::TestWithParam<EndCase> {};

TEST_P(StopSettingsTest, ASettingChangedWhileStoppedIsTheUsersAfterTheEnd) {
    GamePane::Options options;
    options.fromInteractiveShell = true;
    // A crash is restored from its signal's handler; the sanitizers' report after it goes to
    // a file, not over the shell's lines.
    options.environment.insert(options.environment.end(),
                               {"ASAN_OPTIONS=log_path={scratch}/sanitizer",
                                "UBSAN_OPTIONS=log_path={scratch}/sanitizer"});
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
    if (GetParam().signal == 0) {
        pane.Answer("0");
        EXPECT_EQ(pane.WaitForExitAndCheckTerminal(*changed), 0);
        return;
    }
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, GetParam().signal), 0);
    EXPECT_TRUE(pane.WaitForExitAndCheckTerminal(*changed));
}

INSTANTIATE_TEST_SUITE_P(Ends, StopSettingsTest,
                         testing::Values(EndCase{"LeftByThePlayer", 0},
                                         EndCase{"Terminated", SIGTERM},
                                         EndCase{"Crashed", SIGSEGV}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
