// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/termination_signals.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "console/native/signal_end.hpp"

namespace noughts {
namespace {

using namespace std::chrono_literals;

// The signals the watcher handed on, in order.
class Received {
public:
    void Add(int signalNumber) {
        const std::lock_guard lock(mutex_);
        numbers_.push_back(signalNumber);
        changed_.notify_all();
    }
    std::vector<int> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return numbers_.size() >= count; });
        return numbers_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> numbers_;
};

TEST(TerminationSignals, SignalsToTheProcessReachTheCallbackOnTheWatchingThread) {
    Received received;
    {
        TerminationSignals signals;
        // Sent before the watch starts: kept pending, not lost, and no handler runs.
        kill(getpid(), SIGHUP);
        signals.Watch([&received](int signalNumber) { received.Add(signalNumber); });
        EXPECT_EQ(received.WaitFor(1), std::vector<int>{SIGHUP});
        kill(getpid(), SIGINT);
        EXPECT_EQ(received.WaitFor(2), (std::vector<int>{SIGHUP, SIGINT}));
        signals.Stop();
    }
    // Stopping is no signal of its own, and the mask is as it was.
    EXPECT_EQ(received.WaitFor(2).size(), 2u);
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_FALSE(sigismember(&mask, SIGTERM));
}

TEST(TerminationSignals, EndBySignalEndsTheProcessByABlockedSignal) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminationSignals signals;
        EndBySignal(SIGTERM);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace noughts
