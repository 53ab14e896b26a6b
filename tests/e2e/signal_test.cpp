// SPDX-License-Identifier: GPL-2.0-or-later

// Signals from outside at three moments: the program ends and leaves the terminal as it found
// it (settings, normal screen, cursor), whatever it was doing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

enum class Moment { title, lineEntry, winAnimation };

struct SignalCase {
    int signal = SIGTERM;
    Moment moment = Moment::title;
};

std::string CaseName(const SignalCase& c) {
    const char* signal = c.signal == SIGTERM  ? "Term"
                         : c.signal == SIGHUP ? "Hup"
                         : c.signal == SIGINT ? "Int"
                                              : "Quit";
    const char* moment = c.moment == Moment::title       ? "AtTheTitle"
                         : c.moment == Moment::lineEntry ? "DuringLineEntry"
                                                         : "DuringTheWinAnimation";
    return std::string(signal) + moment;
}

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << CaseName(c);
}

class SignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalTest, EndsTheProgramAndRestoresTheTerminal) {
    GamePane pane;
    switch (GetParam().moment) {
        case Moment::title:
            ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
            break;
        case Moment::lineEntry:
            ASSERT_TRUE(pane.WaitFor(ShowsStrengthPrompt, "the strength prompt"));
            pane.Answer("2");
            ASSERT_TRUE(pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt"));
            pane.Type("1,");
            ASSERT_TRUE(pane.WaitForTextAt(18, 33, "1,"));
            break;
        case Moment::winAnimation: {
            const auto game = PlayUntilWinAnimation(pane);
            ASSERT_TRUE(game && game->inWinAnimation);
            break;
        }
    }
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    ASSERT_EQ(kill(*pid, GetParam().signal), 0);
    const auto status = pane.WaitForExitAndCheckTerminal();
    ASSERT_TRUE(status);
    // How it ends is not prescribed; the status goes into the test report.
    testing::Test::RecordProperty("exit_status", *status);
}

std::vector<SignalCase> AllCases() {
    std::vector<SignalCase> cases;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        for (const Moment moment : {Moment::title, Moment::lineEntry, Moment::winAnimation}) {
            cases.push_back({signal, moment});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, testing::ValuesIn(AllCases()),
                         [](const auto& param) { return CaseName(param.param); });

}  // namespace
}  // namespace noughts::e2e
