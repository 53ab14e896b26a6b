// SPDX-License-Identifier: GPL-2.0-or-later

// A terminal that takes no more output, as over a stalled link: the game's output backs up,
// and the game waits for it asleep in the kernel; a signal ends it at once, with the
// terminal's modes put back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/child_process.hpp"
#include "tests/e2e/tmux_session.hpp"

namespace noughts::e2e {
namespace {

// A pseudo-terminal whose master side this test holds and never reads.
class UnreadTerminal {
public:
    UnreadTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) {
            throw std::runtime_error("cannot open the pseudo-terminal's slave");
        }
        Resize(200, 60);
    }
    ~UnreadTerminal() {
        close(slave_);
        close(master_);
    }
    UnreadTerminal(const UnreadTerminal&) = delete;
    UnreadTerminal& operator=(const UnreadTerminal&) = delete;

    int Slave() const { return slave_; }
    void Resize(int columns, int rows) {
        winsize size{};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
    }
    // Bytes written to the terminal and not read.
    int Unread() const {
        int count = 0;
        ioctl(master_, FIONREAD, &count);
        return count;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

pid_t StartGame(int terminal) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, terminal, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment = ChildEnvironment(
        {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    std::vector<char*> env;
    for (auto& e : environment) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(NOUGHTS_BINARY), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, NOUGHTS_BINARY, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for the end of `pid`, up to `limit`; gives its wait status.
std::optional<int> WaitForEnd(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(OutputStall, TheGameSleepsWhileTheTerminalTakesNothingAndASignalEndsItAtOnce) {
    UnreadTerminal terminal;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &before), 0);
    const pid_t pid = StartGame(terminal.Slave());
    ASSERT_GT(pid, 0);

    // The game has the terminal once its input is raw.
    const auto started = std::chrono::steady_clock::now();
    termios modes{};
    while (tcgetattr(terminal.Slave(), &modes) == 0 && (modes.c_lflag & ICANON) != 0 &&
           std::chrono::steady_clock::now() - started < TmuxSession::defaultTimeout) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(modes.c_lflag & ICANON, 0U) << "the game did not take the terminal";

    // Every resize repaints the whole terminal, until the output backs up. Each one waits
    // for the game to be done with the one before (or to be held up).
    const auto settle = [pid] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (ProcessState(pid) != 'S' && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    settle();
    for (int resize = 0; resize < 60; ++resize) {
        terminal.Resize(resize % 2 == 0 ? 201 : 200, 60);
        kill(pid, SIGWINCH);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        settle();
    }
    const int unread = terminal.Unread();
    EXPECT_GE(unread, 4000) << "the output should have backed up";
    EXPECT_TRUE(AsleepWheneverLooked(pid)) << "the game should wait asleep, not spin";
    EXPECT_EQ(terminal.Unread(), unread) << "nothing reads the terminal";

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto status = WaitForEnd(pid, TmuxSession::defaultTimeout);
    if (!status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "SIGTERM did not end the game while its output was held up";
    }
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

}  // namespace
}  // namespace noughts::e2e
