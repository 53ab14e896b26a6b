// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace noughts {

// The process's one owner of SIGINT, SIGTERM and SIGHUP while the window is in use. Its
// constructor blocks them in the calling thread, which every thread started afterwards
// inherits, so the kernel delivers them to no thread at all, and starts a thread of its own
// that takes them with sigwait() from then on. It hands each on, outside any signal handler,
// to a receiver that may do anything a thread may do (the window posts an event to the game's
// thread). So no handler interrupts SDL, the sound or the game, and no signal is lost.
//
// A signal must end the program whatever the rest of it is doing. Without a receiver (while
// the font is read and SDL starts, or once the window is going) the watching thread ends the
// process by the signal at once. After a hand-over it gives the receiver's side `grace` to end
// the process itself; when it has not (the game's thread stuck in a call to a display that no
// longer answers), the watching thread ends the process by the signal.
// Construct it before any other thread starts.
class TerminationSignals {
public:
    explicit TerminationSignals(std::chrono::milliseconds grace = std::chrono::milliseconds{500});
    // Stops the watching thread and puts the calling thread's signal mask back.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Calls `receiver` with the number of each termination signal, on the watching thread;
    // an empty one makes every signal end the process at once again.
    void HandTo(std::function<void(int)> receiver);
    // Ends the watching thread; signals that come later stay pending.
    void Stop();

private:
    void WatchLoop();

    std::chrono::milliseconds grace_;
    sigset_t signals_{};
    sigset_t previousMask_{};
    std::mutex mutex_{};  // guards receiver_ and stopping_
    std::condition_variable stopped_{};
    std::function<void(int)> receiver_{};
    bool stopping_ = false;
    std::thread watcher_{};
};

}  // namespace noughts
