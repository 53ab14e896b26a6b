// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/terminal_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace noughts {
namespace {

// A pipe standing for the terminal: nothing takes the output until the test reads it.
class TerminalWriterTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(terminal_, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(wake_, O_CLOEXEC), 0);
    }
    void TearDown() override {
        for (const int fd : {terminal_[0], terminal_[1], wake_[0], wake_[1]}) {
            close(fd);
        }
    }

    // Reads until `length` bytes have come; a generous limit on each wait turns a writer that
    // has stopped into a failure instead of a test that never ends.
    std::string ReadTerminal(std::size_t length) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < length) {
            pollfd readable{terminal_[0], POLLIN, 0};
            if (poll(&readable, 1, 30'000) != 1) {
                break;
            }
            const ssize_t count = read(terminal_[0], buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        return bytes;
    }

    int terminal_[2] = {-1, -1};
    int wake_[2] = {-1, -1};
};

TEST_F(TerminalWriterTest, WritesEverythingInOrder) {
    TerminalWriter writer(terminal_[1]);
    writer.Send("first ");
    writer.Send("second");
    EXPECT_TRUE(writer.WaitUntilWritten(wake_[0]));
    EXPECT_TRUE(writer.Idle());
    EXPECT_EQ(ReadTerminal(12), "first second");
}

TEST_F(TerminalWriterTest, AWakeUpEndsTheWaitForATerminalThatTakesNothing) {
    // Far more than a pipe holds: the writer is held up in the kernel.
    const std::string screen(1 << 20, 'x');
    TerminalWriter writer(terminal_[1]);
    writer.Send(screen);
    const char byte = 0;
    ASSERT_EQ(write(wake_[1], &byte, 1), 1);
    EXPECT_FALSE(writer.WaitUntilWritten(wake_[0]));
    EXPECT_FALSE(writer.Idle());

    // Once the terminal takes the output again, the wait ends when all is written.
    char drained = 0;
    ASSERT_EQ(read(wake_[0], &drained, 1), 1);
    std::string taken;
    std::thread reader([&] { taken = ReadTerminal(screen.size()); });
    EXPECT_TRUE(writer.WaitUntilWritten(wake_[0]));
    reader.join();
    EXPECT_EQ(taken, screen);
}

TEST_F(TerminalWriterTest, GoesAwayWhileHeldUpAndItsThreadStillWritesEverything) {
    const std::string screen(1 << 20, 'x');
    {
        TerminalWriter writer(terminal_[1]);
        writer.Send(screen);
    }
    // The owner is gone (it did not wait for the terminal); the last screen still reaches the
    // terminal once it takes output again.
    const std::string taken = ReadTerminal(screen.size());
    EXPECT_EQ(taken.size(), screen.size());
    EXPECT_TRUE(taken == screen);
    if (taken.size() < screen.size()) {
        // The thread may still write to the pipe, which therefore stays open to the end of
        // the process: closed here, its number could be handed to the next test's pipe while
        // the thread writes to it.
        terminal_[0] = -1;
        terminal_[1] = -1;
    }
}

}  // namespace
}  // namespace noughts
