// SPDX-License-Identifier: GPL-2.0-or-later

// The terminal closed under a game that does not have it as its controlling terminal (started
// by setsid, as a service or a script may start it): no hang-up signal comes, only the
// terminal's end on its descriptors. The game must end, not go on waiting for keys that can
// never come, at whatever moment the terminal goes.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"
#include "tests/support/child_process.hpp"

namespace noughts::e2e {
namespace {

// Fields of /proc/PID/stat after the name: the controlling terminal's device number (0 for
// none) and the processor time used, in clock ticks.
struct ProcessStat {
    long terminal = -1;
    long cpuTicks = 0;
};

std::optional<ProcessStat> ReadStat(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(file), {}};
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    std::string skip;
    ProcessStat stat;
    long userTicks = 0;
    long systemTicks = 0;
    // state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime
    fields >> skip >> skip >> skip >> skip >> stat.terminal;
    for (int i = 0; i < 6; ++i) {
        fields >> skip;
    }
    fields >> userTicks >> systemTicks;
    if (!fields) {
        return std::nullopt;
    }
    stat.cpuTicks = userTicks + systemTicks;
    return stat;
}

bool Ended(pid_t pid) {
    const char state = test::ProcessState(pid);
    return state == 0 || state == 'Z';
}

enum class Moment { title, typedAnswer, winAnimation };

struct ClosedCase {
    const char* name;
    Moment moment;
};

void PrintTo(const ClosedCase& c, std::ostream* out) {
    *out << c.name;
}

bool Reach(GamePane& pane, Moment moment) {
    switch (moment) {
        case Moment::title:
            return pane.WaitFor(ShowsStrengthPrompt, "the strength prompt").has_value();
        case Moment::typedAnswer:
            if (!ReachFirstMovePrompt(pane)) {
                return false;
            }
            pane.Type("5");
            return pane.WaitForTextAt(18, 41, "5").has_value();
        case Moment::winAnimation: {
            const auto game = PlayUntilWinAnimation(pane);
            return game && game->inWinAnimation;
        }
    }
    return false;
}

class ClosedTerminalTest : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedTerminalTest, EndsAGameOfAnotherSession) {
    GamePane::Options options;
    options.launcher = {"setsid"};
    GamePane pane(options);
    ASSERT_TRUE(Reach(pane, GetParam().moment));
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    const auto before = ReadStat(*pid);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->terminal, 0) << "the game should have no controlling terminal";

    pane.Tmux().Close();
    WaitForProcessEnd(*pid, std::chrono::steady_clock::now() + TmuxSession::defaultTimeout);
    if (!Ended(*pid)) {
        const auto after = ReadStat(*pid);
        ADD_FAILURE() << "the game still runs, in state " << test::ProcessState(*pid) << ", "
                      << (after ? after->cpuTicks - before->cpuTicks : -1)
                      << " clock ticks of processor time since its terminal closed";
        kill(*pid, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, ClosedTerminalTest,
                         testing::Values(ClosedCase{"AtTheTitle", Moment::title},
                                         ClosedCase{"DuringAnAnswer", Moment::typedAnswer},
                                         ClosedCase{"DuringTheWinAnimation", Moment::winAnimation}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
