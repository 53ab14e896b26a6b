// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/termination_signals.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <semaphore>
#include <thread>

#include "console/native/signal_end.hpp"

namespace noughts {
namespace {

using namespace std::chrono_literals;

// Each case runs in a child of its own, since the signals end it. What the child's receiver
// got arrives through a pipe.
// Released in the child once its receiver has been handed the signal.
std::binary_semaphore handed{0};

struct ChildEnd {
    int status = 0;
    int received = 0;  // the signal the receiver was handed; 0 for none
};

// In a child: a watch with a short grace, a receiver that reports to the pipe or none, SIGTERM,
// then `afterSignal` on the main thread, whose signals stay blocked.
ChildEnd RunChild(bool withReceiver, const std::function<void(TerminationSignals&)>& afterSignal) {
    int pipeEnds[2];
    EXPECT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        // A watch that never ends the child shows as its end by SIGALRM.
        alarm(5);
        TerminationSignals signals{100ms};
        if (withReceiver) {
            signals.HandTo([fd = pipeEnds[1]](int signalNumber) {
                const unsigned char number = static_cast<unsigned char>(signalNumber);
                (void)!write(fd, &number, 1);
                handed.release();
            });
        }
        kill(getpid(), SIGTERM);
        afterSignal(signals);
        std::_Exit(0);
    }
    close(pipeEnds[1]);
    ChildEnd end;
    unsigned char number = 0;
    if (read(pipeEnds[0], &number, 1) == 1) {
        end.received = number;
    }
    close(pipeEnds[0]);
    EXPECT_EQ(waitpid(child, &end.status, 0), child);
    return end;
}

// The main thread stuck for good, as in a call to a display that does not answer.
void Stuck(TerminationSignals&) {
    for (;;) {
        pause();
    }
}

TEST(TerminationSignals, WithoutAReceiverASignalEndsTheProcessAtOnceWhateverTheThreadDoes) {
    const ChildEnd end = RunChild(false, Stuck);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
    EXPECT_EQ(end.received, 0);
}

TEST(TerminationSignals, AReceiverThatEndsTheProcessItselfEndsItByTheSignal) {
    const ChildEnd end = RunChild(true, [](TerminationSignals& signals) {
        // What the window's thread does with the event: release, stop the watch, re-raise.
        handed.acquire();
        signals.Stop();
        std::this_thread::sleep_for(300ms);  // past the grace: the stopped watch does nothing
        EndBySignal(SIGTERM);
    });
    EXPECT_EQ(end.received, SIGTERM);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
}

TEST(TerminationSignals, AReceiverStuckPastTheGraceHasTheProcessEndedByTheSignal) {
    const ChildEnd end = RunChild(true, Stuck);
    EXPECT_EQ(end.received, SIGTERM);
    ASSERT_TRUE(WIFSIGNALED(end.status)) << end.status;
    EXPECT_EQ(WTERMSIG(end.status), SIGTERM);
}

TEST(TerminationSignals, StoppingLeavesTheMaskAsItWasAndIsNoSignalOfItsOwn) {
    {
        TerminationSignals signals;
        signals.HandTo([](int) { ADD_FAILURE() << "a signal was handed on"; });
        signals.Stop();
    }
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGTERM));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGTERM));
}

TEST(TerminationSignals, EndBySignalEndsTheProcessByABlockedSignal) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminationSignals signals;
        EndBySignal(SIGHUP);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

}  // namespace
}  // namespace noughts
