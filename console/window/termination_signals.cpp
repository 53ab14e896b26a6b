// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/termination_signals.hpp"

#include <pthread.h>

#include "console/native/signal_end.hpp"

namespace noughts {

namespace {

constexpr int terminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Sent to the watching thread alone to end its wait; it is one of the signals it waits for.
constexpr int stopSignal = SIGTERM;

}  // namespace

TerminationSignals::TerminationSignals(std::chrono::milliseconds grace) : grace_(grace) {
    sigemptyset(&signals_);
    for (const int signalNumber : terminationSignals) {
        sigaddset(&signals_, signalNumber);
    }
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    watcher_ = std::thread([this] { WatchLoop(); });
}

TerminationSignals::~TerminationSignals() {
    Stop();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void TerminationSignals::WatchLoop() {
    pthread_setname_np(pthread_self(), "signals");
    for (;;) {
        int signalNumber = 0;
        if (sigwait(&signals_, &signalNumber) != 0) {
            continue;
        }
        std::unique_lock lock(mutex_);
        if (stopping_) {
            return;
        }
        if (!receiver_) {
            // Nothing that the kernel does not release itself is held yet, or any more.
            EndBySignal(signalNumber);
        }
        receiver_(signalNumber);
        if (!stopped_.wait_for(lock, grace_, [this] { return stopping_; })) {
            // The receiving thread has not ended the process: it is stuck, typically in a
            // call to a display server that stopped answering. Where a signal leaves no other
            // way, the process ends by it without releasing what it holds; the kernel closes
            // the connections to the display and the sound server.
            EndBySignal(signalNumber);
        }
        return;
    }
}

void TerminationSignals::HandTo(std::function<void(int)> receiver) {
    const std::lock_guard lock(mutex_);
    receiver_ = std::move(receiver);
}

void TerminationSignals::Stop() {
    if (!watcher_.joinable()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    pthread_kill(watcher_.native_handle(), stopSignal);
    watcher_.join();
}

}  // namespace noughts
