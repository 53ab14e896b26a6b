// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/termination_signals.hpp"

#include <pthread.h>


namespace noughts {

namespace {

constexpr int terminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Sent to the watching thread alone to end its wait; it is one of the signals it waits for.
constexpr int stopSignal = SIGTERM;

}  // namespace

TerminationSignals::TerminationSignals() {
    sigemptyset(&signals_);
    for (const int signalNumber : terminationSignals) {
        sigaddset(&signals_, signalNumber);
    }
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
}

TerminationSignals::~TerminationSignals() {
    Stop();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void TerminationSignals::Watch(std::function<void(int)> onSignal) {
    if (watcher_.joinable()) {
        return;
    }
    watcher_ = std::thread([this, onSignal = std::move(onSignal)] {
        pthread_setname_np(pthread_self(), "signals");
        for (;;) {
            int signalNumber = 0;
            if (sigwait(&signals_, &signalNumber) != 0) {
                continue;
            }
            if (stopping_.load()) {
                return;
            }
            onSignal(signalNumber);
        }
    });
}

void TerminationSignals::Stop() {
    if (!watcher_.joinable()) {
        return;
    }
    stopping_.store(true);
    pthread_kill(watcher_.native_handle(), stopSignal);
    watcher_.join();
}

}  // namespace noughts
