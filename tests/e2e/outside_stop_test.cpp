// SPDX-License-Identifier: GPL-2.0-or-later

// A stop that the game does not see coming (SIGSTOP, as a debugger or `kill -STOP` sends it)
// while someone else changes its terminal: the settings put back to cooked input with echo,
// the cursor's visibility turned, and the screen written over or the normal screen shown.
// Once continued, the game sets its own modes again and paints the whole screen on the
// alternate screen, the cursor as it was included, and at its end gives back the settings
// and the normal screen that it found at its start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"
#include "tests/e2e/same_screen.hpp"
#include "tests/support/child_process.hpp"

namespace noughts::e2e {
namespace {

// What `stty -F terminal arguments...` prints, or nothing when it fails.
std::optional<std::string> Stty(const std::string& terminal, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"stty", "-F", terminal});
    const test::ProcessResult result = test::RunProcess(arguments);
    if (result.exitStatus != 0) {
        ADD_FAILURE() << "stty failed: " << result.standardError;
        return std::nullopt;
    }
    return result.standardOutput;
}

bool WriteTo(const std::string& terminal, std::string_view bytes) {
    const int fd = open(terminal.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written =
        write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    return written;
}

bool WaitForState(pid_t pid, char state) {
    const auto deadline = std::chrono::steady_clock::now() + TmuxSession::defaultTimeout;
    while (test::ProcessState(pid) != state) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

enum class Moment { typedAnswer, keyWait };

// What is done to the screen from outside, besides turning the cursor.
enum class Change { writtenOver, normalScreenShown };

struct OutsideCase {
    const char* name;
    Moment moment;
    Change change;
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
    *out << c.name;
}

bool Reach(GamePane& pane, Moment moment) {
    return moment == Moment::typedAnswer ? ReachTypedMove(pane) : ReachKeyWait(pane);
}

class OutsideStopTest : public testing::TestWithParam<OutsideCase> {};

TEST_P(OutsideStopTest, TakesItsModesBackAndPaintsTheWholeScreenWhenContinued) {
    GamePane pane;
    ASSERT_TRUE(Reach(pane, GetParam().moment));
    const GameScreen before = pane.Screen();
    const auto pid = pane.Pid();
    ASSERT_TRUE(pid);
    const std::string terminal = pane.Tmux().Format("#{pane_tty}");
    const auto gameModes = Stty(terminal, {"-g"});
    ASSERT_TRUE(gameModes);

    ASSERT_EQ(kill(*pid, SIGSTOP), 0);
    ASSERT_TRUE(WaitForState(*pid, 'T'));
    ASSERT_TRUE(Stty(terminal, {"sane"}));
    ASSERT_NE(Stty(terminal, {"-g"}), gameModes) << "the settings did not change";
    const std::string cursor = before.Cursor() ? "\033[?25l" : "\033[?25h";
    if (GetParam().change == Change::writtenOver) {
        ASSERT_TRUE(WriteTo(terminal, "\033[0m\033[H\033[2Jwritten from outside\r\n" + cursor));
        ASSERT_TRUE(pane.Tmux().WaitForText("written from outside"));
    } else {
        ASSERT_TRUE(WriteTo(terminal, cursor + "\033[?1049l"));
        ASSERT_TRUE(pane.Tmux().WaitForText("before the game"));
    }

    ASSERT_EQ(kill(*pid, SIGCONT), 0);
    const auto back = pane.WaitFor([&](const GameScreen& s) { return SameScreen(before, s); },
                                   "the whole screen as it was");
    if (!back) {
        EXPECT_TRUE(SameScreen(before, pane.Screen()));
    }
    EXPECT_EQ(pane.Tmux().Format("#{alternate_on}"), "1") << "the game on the alternate screen";
    EXPECT_EQ(Stty(terminal, {"-g"}), gameModes) << "the game's own terminal settings";

    // Raw input again: the key goes to the game at once, unechoed.
    FinishTheGameAndLeave(pane);
}

INSTANTIATE_TEST_SUITE_P(Moments, OutsideStopTest,
                         testing::Values(OutsideCase{"WrittenOverDuringAnAnswer",
                                                     Moment::typedAnswer, Change::writtenOver},
                                         OutsideCase{"NormalScreenWhileWaitingForAKey",
                                                     Moment::keyWait, Change::normalScreenShown}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
