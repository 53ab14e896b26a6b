// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/child_process.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>

namespace noughts::test {
namespace {

// What `fd` gives until `wanted` has come, or nothing more comes for five seconds.
std::string ReadUntil(int fd, const std::string& wanted) {
    std::string text;
    while (text.find(wanted) == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 5000) <= 0) {
            break;
        }
        std::array<char, 256> buffer{};
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count <= 0) {
            break;
        }
        text.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return text;
}

TEST(ChildProcessSession, TheProgramHasTheTerminalOfTheGivenSizeAsItsControllingTerminal) {
    ChildProcess::Options options;
    options.input = options.output = options.error = Stream::session;
    options.terminalRows = 30;
    options.terminalColumns = 100;
    // /dev/tty opens only on a controlling terminal; the line typed comes back through it.
    ChildProcess child({"sh", "-c", "stty size </dev/tty; read line; echo \"got $line\""}, options);
    ASSERT_GE(child.SessionFd(), 0);
    EXPECT_EQ(child.OutputFd(), -1);
    EXPECT_NE(ReadUntil(child.SessionFd(), "30 100").find("30 100"), std::string::npos);
    ASSERT_EQ(write(child.SessionFd(), "typed\n", 6), 6);
    EXPECT_NE(ReadUntil(child.SessionFd(), "got typed").find("got typed"), std::string::npos);
    const std::optional<int> status = child.WaitEnd(std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace noughts::test
