// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <string>

#include "tests/support/child_process.hpp"

namespace noughts::test {

// An X server of the test's own: Xvfb on a display number that no other server uses (Xvfb
// picks it and says which through -displayfd), with one screen of the given size at 24 bits
// a pixel, no TCP, and no reset when the last client goes. Stopped when the object goes.
class XvfbServer {
public:
    // Returns once the server accepts connections. Throws std::runtime_error when it does not
    // start within a few seconds.
    XvfbServer(int width, int height);
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }
    pid_t Pid() const { return process_.Pid(); }

private:
    ChildProcess process_;
    std::string display_;
};

}  // namespace noughts::test
