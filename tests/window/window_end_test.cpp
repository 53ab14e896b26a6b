// SPDX-License-Identifier: GPL-2.0-or-later

// The ways out of a run in the window: the close button ends it as Esc between games does,
// the termination signals end it by themselves, Ctrl+C ends a typed answer with the console's
// break. Every way leaves no window and no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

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

}  // namespace
}  // namespace noughts::window_test
