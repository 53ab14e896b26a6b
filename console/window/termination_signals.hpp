// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace noughts {

// The process's one owner of SIGINT, SIGTERM and SIGHUP while the window is in use. Its
// constructor blocks them in the calling thread, which every thread started afterwards
// inherits, so the kernel delivers them to no thread at all; Watch starts a thread of its own
// that takes them with sigwait() and hands each on, outside any signal handler, to a callback
// that may do anything a thread may do (the window posts an event to the game's thread). So
// no handler interrupts SDL, the sound or the game, and no signal is lost before Watch.
// Construct it before any other thread starts.
class TerminationSignals {
public:
    TerminationSignals();
    // Stops the watching thread and puts the calling thread's signal mask back.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Calls `onSignal` with the number of each termination signal, on the watching thread.
    void Watch(std::function<void(int)> onSignal);
    // Ends the watching thread; signals that come later stay pending.
    void Stop();

private:
    sigset_t signals_{};
    sigset_t previousMask_{};
    std::thread watcher_{};
    std::atomic<bool> stopping_ = false;
};

}  // namespace noughts
