// SPDX-License-Identifier: GPL-2.0-or-later

// A game stopped and continued twice from an interactive shell: each stop gives the shell
// the terminal as at the end, and each fg brings the screen back as it was, so that what the
// first stop and continue leave behind cannot spoil the second.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"
#include "tests/e2e/same_screen.hpp"

namespace noughts::e2e {
namespace {

struct RepeatCase {
    const char* name;
    bool typed;  // Ctrl+Z typed, or SIGTSTP sent from outside
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
    *out << c.name;
}

// Rows of the pane on which the shell reported a stopped job.
int StopReports(const PaneCapture& capture) {
    int reports = 0;
    for (int row = 1; row <= capture.Height(); ++row) {
        if (capture.RowText(row).find("Stopped") != std::string::npos) {
            ++reports;
        }
    }
    return reports;
}

// Stops the game for the `round`th time, checks that the shell has the terminal as before the
// game, and brings the game back with fg. Returns whether the game's screen came back as
// `before`.
bool StopAndContinue(GamePane& pane, bool typed, pid_t pid, const GameScreen& before, int round) {
    SCOPED_TRACE("stop " + std::to_string(round));
    if (typed) {
        pane.Press({"C-z"});
    } else if (kill(pid, SIGTSTP) != 0) {
        ADD_FAILURE() << "cannot send SIGTSTP";
        return false;
    }
    if (!pane.Tmux().WaitFor([&](const PaneCapture& c) { return StopReports(c) == round; },
                             "the shell's report of the stop")) {
        return false;
    }
    pane.ExpectTheShellHasTheTerminal();
    pane.Type("fg");
    pane.Press({"Enter"});
    const auto back = pane.WaitFor([&](const GameScreen& s) { return SameScreen(before, s); },
                                   "the screen as it was");
    if (!back) {
        EXPECT_TRUE(SameScreen(before, pane.Screen()));
    }
    return back.has_value();
}

class RepeatedStopTest : public testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedStopTest, GivesTheShellTheTerminalBothTimesAndPlaysOn) {
    GamePane::Options options;
    options.fromInteractiveShell = true;
    // Room for every line that the shell writes in two stops, so that none scrolls away.
    options.height = 60;
    GamePane pane(options);
    ASSERT_TRUE(ReachFirstMovePrompt(pane));
    pane.Type("5");
    ASSERT_TRUE(pane.WaitForTextAt(18, 41, "5"));
    const GameScreen before = pane.Screen();
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);

    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(StopAndContinue(pane, GetParam().typed, *pid, before, round));
    }
    FinishTheGameAndLeave(pane);
}

INSTANTIATE_TEST_SUITE_P(Stops, RepeatedStopTest,
                         testing::Values(RepeatCase{"CtrlZ", true}, RepeatCase{"Tstp", false}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
