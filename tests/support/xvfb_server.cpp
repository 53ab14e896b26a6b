// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/xvfb_server.hpp"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace noughts::test {

namespace {

constexpr std::chrono::milliseconds startLimit{10000};

ChildProcess StartXvfb(int width, int height) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    ChildProcess::Options options;
    // Xvfb writes the display number to its standard output, and its messages to standard
    // error.
    options.output = Stream::pipe;
    return ChildProcess{
        {NOUGHTS_XVFB, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        options};
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) : process_(StartXvfb(width, height)) {
    // Xvfb writes the display number and a line end once it accepts connections.
    std::string number;
    const auto end = std::chrono::steady_clock::now() + startLimit;
    while (number.empty() || number.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd fd{process_.OutputFd(), POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char c = 0;
        if (read(process_.OutputFd(), &c, 1) != 1) {
            break;
        }
        number.push_back(c);
    }
    if (number.empty() || number.back() != '\n') {
        process_.Stop(SIGKILL, std::chrono::milliseconds(-1));
        throw std::runtime_error("Xvfb did not start");
    }
    number.pop_back();
    display_ = ":" + number;
}

}  // namespace noughts::test
