// SPDX-License-Identifier: GPL-2.0-or-later

// A terminal that takes no more output, as over a stalled link: the game's output backs up,
// and the game waits for it asleep in the kernel; a signal ends it at once, with the
// terminal's modes put back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/e2e/tmux_session.hpp"
#include "tests/support/board_play.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/vt_screen.hpp"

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
    // Input as a raw terminal delivers it: every byte as it is, without echo.
    void MakeRaw() {
        termios modes{};
        tcgetattr(slave_, &modes);
        cfmakeraw(&modes);
        tcsetattr(slave_, TCSANOW, &modes);
    }
    // Writes to the terminal, through a description of its own that does not block, until it
    // takes no more: the next write of anyone else waits.
    void FillOutput() {
        const int filler = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        const std::string blanks(256, '\0');
        while (write(filler, blanks.data(), blanks.size()) > 0) {
        }
        close(filler);
    }
    // Sleeps until the terminal has output to read (which is left unread); false after
    // `timeout`.
    bool WaitForOutput(std::chrono::milliseconds timeout) const {
        pollfd output{master_, POLLIN, 0};
        return poll(&output, 1, static_cast<int>(timeout.count())) == 1;
    }
    // Keys, as typed at the terminal.
    void Type(std::string_view bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Feeds `screen` with what the terminal shows until `shown` holds of it, woken by every
    // output; false at `deadline`.
    bool ReadUntil(test::VtScreen& screen, const std::function<bool()>& shown,
                   std::chrono::steady_clock::time_point deadline) {
        while (!shown()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd output{master_, POLLIN, 0};
            if (left.count() <= 0 || poll(&output, 1, static_cast<int>(left.count())) != 1) {
                return false;
            }
            char buffer[65536];
            const ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) {
                return false;
            }
            screen.Feed(std::string_view(buffer, static_cast<std::size_t>(count)));
        }
        return true;
    }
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

// The game with `terminal` as its standard input and output.
test::ChildProcess StartGame(int terminal) {
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(
        {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SDL_AUDIODRIVER=dummy"});
    options.input = test::Stream::given;
    options.output = test::Stream::given;
    options.given = terminal;
    // A game still running when the test ends has withstood SIGTERM already: killed at once.
    options.stopSignal = SIGKILL;
    return test::ChildProcess{{NOUGHTS_BINARY}, options};
}

TEST(OutputStall, TheGameSleepsWhileTheTerminalTakesNothingAndASignalEndsItAtOnce) {
    UnreadTerminal terminal;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &before), 0);
    test::ChildProcess game = StartGame(terminal.Slave());
    const pid_t pid = game.Pid();
    ASSERT_GT(pid, 0);

    // The game has the terminal once it writes: its input is raw before its first output.
    ASSERT_TRUE(terminal.WaitForOutput(TmuxSession::defaultTimeout)) << "the game wrote nothing";
    termios modes{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &modes), 0);
    ASSERT_EQ(modes.c_lflag & ICANON, 0U) << "the game did not take the terminal";

    // Every resize repaints the whole terminal, until the output backs up. Each one waits
    // for the game to be done with the one before (or to be held up).
    const auto settle = [pid] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (test::ProcessState(pid) != 'S' && std::chrono::steady_clock::now() < until) {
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
    EXPECT_TRUE(test::AsleepWheneverLooked(pid)) << "the game should wait asleep, not spin";
    EXPECT_EQ(terminal.Unread(), unread) << "nothing reads the terminal";

    ASSERT_EQ(kill(pid, SIGTERM), 0);
    const auto status = game.WaitEnd(TmuxSession::defaultTimeout);
    if (!status) {
        FAIL() << "SIGTERM did not end the game while its output was held up";
    }
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// The game goes on while the terminal takes nothing: it reads the keys typed meanwhile and
// plays them, and once the terminal takes output again it shows the screen as it then is.
TEST(OutputStall, KeysTypedWhileTheTerminalTakesNothingArePlayedAndTheLastScreenFollows) {
    UnreadTerminal terminal;
    terminal.Resize(80, 25);
    terminal.MakeRaw();
    terminal.FillOutput();
    // Strength 1, the player first, square 5: there before the game starts.
    terminal.Type("1\r1\r5\r");
    test::ChildProcess game = StartGame(terminal.Slave());

    test::VtScreen screen(25, 80);
    const auto played = [&] {
        int circles = 0;
        for (int square = 1; square <= 9; ++square) {
            circles += screen.TextAt(test::SquareRow(square), test::SquareColumn(square), 1) == "o"
                           ? 1
                           : 0;
        }
        return screen.TextAt(test::SquareRow(5), test::SquareColumn(5), 1) == "x" && circles == 1 &&
               screen.RowContains(18, "Give me your move");
    };
    EXPECT_TRUE(terminal.ReadUntil(screen, played,
                                   std::chrono::steady_clock::now() + TmuxSession::defaultTimeout))
        << "the screen should show the move and the answer, and ask for the next move";
}

// Keys that end the program end it while the terminal takes nothing, with the terminal's
// modes put back.
TEST(OutputStall, KeysTypedWhileTheTerminalTakesNothingEndTheProgram) {
    UnreadTerminal terminal;
    terminal.Resize(80, 25);
    terminal.MakeRaw();
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &before), 0);
    terminal.FillOutput();
    // Strength 1, then 0 at the who-starts prompt.
    terminal.Type("1\r0\r");
    test::ChildProcess game = StartGame(terminal.Slave());
    const auto status = game.WaitEnd(TmuxSession::defaultTimeout);
    ASSERT_TRUE(status) << "the game should read the keys and end while its terminal is full";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    termios after{};
    ASSERT_EQ(tcgetattr(terminal.Slave(), &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
}

}  // namespace
}  // namespace noughts::e2e
