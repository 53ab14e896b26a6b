// SPDX-License-Identifier: GPL-2.0-or-later

// The ways out of a run in the window: the close button ends it as Esc between games does,
// the termination signals end it by themselves, Ctrl+C ends a typed answer with the console's
// break. Every way leaves no window and no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

void ReachGameScreen(WindowSession& session) {
    ASSERT_TRUE(session.ExpectShown());
    for (const std::string_view answer : {"1", "1"}) {
        session.Type({Characters(answer)[0], Enter()});
        ASSERT_TRUE(session.ExpectShown());
    }
}

TEST(WindowEnd, TheCloseButtonEndsTheProgramWithStatus0AtAPromptAndInTheMiddleOfAGame) {
    for (const bool inGame : {false, true}) {
        WindowSession session;
        if (inGame) {
            ReachGameScreen(session);
            // A move sounds the computer's tones; the window closes while the game goes on.
            session.Type({Characters("5")[0], Enter()});
        } else {
            ASSERT_TRUE(session.ExpectShown());
        }
        session.X().RequestClose(session.Window());
        const auto status = session.WaitExit();
        ASSERT_TRUE(status) << "still running after the close button, in game " << inGame;
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        EXPECT_FALSE(session.X().Mapped(session.Window()));
        EXPECT_EQ(session.Game().Output(), "");
    }
}

TEST(WindowEnd, EachTerminationSignalEndsTheProgramByThatSignal) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        WindowSession session;
        ASSERT_TRUE(session.ExpectShown());
        session.Game().Signal(signalNumber);
        const auto status = session.WaitExit();
        ASSERT_TRUE(status) << "still running after signal " << signalNumber;
        ASSERT_TRUE(WIFSIGNALED(*status)) << "signal " << signalNumber << ": status " << *status;
        EXPECT_EQ(WTERMSIG(*status), signalNumber);
        EXPECT_FALSE(session.X().Mapped(session.Window()));
        EXPECT_EQ(session.Game().Output(), "");
    }
}

TEST(WindowEnd, CtrlCInAnAnswerBreaksAsTheConsoleDoesAndAKeyThenEndsTheProgram) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());
    session.Type({Characters("2")[0], {"ctrl+c", Key::Character(keycode::ctrlC)}});
    const auto broken = session.ExpectShown();
    ASSERT_TRUE(broken);
    EXPECT_TRUE(Shows(*broken, "Hit any key to return to system")) << ScreenText(*broken);
    // The break waits half a second before a key counts; the next one ends the program.
    ASSERT_FALSE(session.WaitExit(std::chrono::milliseconds{800}));
    session.Type(Characters("x"));
    const auto status = session.WaitExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(session.ReplicaExitStatus(), 0);
}

// Stops the X server for as long as it lives, as a frozen server or a stalled link does.
class StoppedServer {
public:
    explicit StoppedServer(pid_t server) : server_(server) { kill(server_, SIGSTOP); }
    ~StoppedServer() { kill(server_, SIGCONT); }
    StoppedServer(const StoppedServer&) = delete;
    StoppedServer& operator=(const StoppedServer&) = delete;

private:
    pid_t server_;
};

void ExpectEndBy(test::ChildProcess& game, int signalNumber) {
    const auto status = game.WaitEnd(std::chrono::seconds{5});
    ASSERT_TRUE(status) << "still running after signal " << signalNumber
                        << " with the display stopped; it wrote: " << game.Output();
    ASSERT_TRUE(WIFSIGNALED(*status))
        << "signal " << signalNumber << ": status " << *status << "; it wrote: " << game.Output();
    EXPECT_EQ(WTERMSIG(*status), signalNumber);
}

TEST(WindowEnd, ATerminationSignalEndsTheProgramWhileTheDisplayDoesNotAnswer) {
    using namespace std::chrono_literals;
    struct Case {
        int signalNumber;
        bool inGame;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, true}, Case{SIGHUP, true}}) {
        WindowSession session;
        if (c.inGame) {
            ReachGameScreen(session);
            session.Type({Characters("5")[0], Enter()});
        } else {
            ASSERT_TRUE(session.ExpectShown());
        }
        const StoppedServer stopped{session.ServerPid()};
        // The cursor's next blink draws, and the draw waits for the server's answer. Real time
        // must pass here: a stopped server reports nothing, and the blink that makes the
        // program wait for it is at most one phase of the cursor (16 frames of the 70 Hz
        // display, under a quarter of a second) away.
        std::this_thread::sleep_for(500ms);
        session.Game().Signal(c.signalNumber);
        ExpectEndBy(session.Game(), c.signalNumber);
    }
}

TEST(WindowEnd, ATerminationSignalEndsAStartThatWaitsForTheDisplay) {
    using namespace std::chrono_literals;
    const test::XvfbServer xvfb{1600, 1000};
    const StoppedServer stopped{xvfb.Pid()};
    test::ChildProcess game =
        StartGame({NOUGHTS_BINARY, "--window"}, GameEnvironment(xvfb.Display()));
    // Long enough to be waiting in the connection's handshake, past the font. Real time must
    // pass here: the stopped server takes the connection into the kernel's queue without a
    // sign that the test could wait on.
    std::this_thread::sleep_for(1s);
    ASSERT_FALSE(game.Ended()) << game.Output();
    game.Signal(SIGTERM);
    ExpectEndBy(game, SIGTERM);
}

TEST(WindowEnd, ALostDisplayEndsTheProgramWithStatus1AndTheGamesOwnLine) {
    using namespace std::chrono_literals;
    test::XvfbServer xvfb{1600, 1000};
    test::ChildProcess game =
        StartGame({NOUGHTS_BINARY, "--window"}, GameEnvironment(xvfb.Display()));
    {
        // Gone before the server goes, since Xlib ends any client whose connection breaks.
        XClient x{xvfb.Display()};
        ASSERT_TRUE(x.WaitForWindowOf(game.Pid(), 20s)) << game.Output();
    }
    kill(xvfb.Pid(), SIGKILL);
    const auto status = game.WaitEnd(10s);
    ASSERT_TRUE(status) << "still running without its display";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    EXPECT_EQ(game.Output(), "noughts: the connection to the display was lost\n");
}

}  // namespace
}  // namespace noughts::window_test
