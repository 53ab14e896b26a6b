// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace noughts::window_test {

// The little of a window manager that full screen needs, for an Xvfb that has none. SDL asks
// the desktop's window manager for full screen (the EWMH _NET_WM_STATE_FULLSCREEN state) and
// does nothing without one; this one announces itself as EWMH-compliant, maps the windows
// asked for, applies their configure requests, gives the keyboard to a window it maps, and
// answers the full-screen state: the window covers the screen, and gets its former place and
// size back when the state is removed. Frames and decorations it has none. Runs on a thread
// of its own with a connection of its own from construction to destruction.
class StandInWindowManager {
public:
    // `answerDelay`: how long it takes to answer a full-screen request, as a manager on a
    // busy desktop may.
    explicit StandInWindowManager(const std::string& display,
                                  std::chrono::milliseconds answerDelay = {});
    ~StandInWindowManager();
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

    // Waits until the manager has answered `total` requests for a change of the full-screen
    // state since it started, and the X server has carried its answers out; false when that
    // has not happened within `limit`.
    bool WaitForFullScreenRequests(int total, std::chrono::milliseconds limit);

private:
    std::string display_;
    int stopFds_[2] = {-1, -1};
    std::mutex mutex_{};  // guards fullScreenRequests_
    std::condition_variable answered_{};
    int fullScreenRequests_ = 0;
    std::thread thread_;
};

}  // namespace noughts::window_test
