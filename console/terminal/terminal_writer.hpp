// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace noughts {

// Writes the bytes for the terminal on a thread of its own, so that the game's thread never
// blocks in write(). A terminal that stops taking output (a stalled link) holds up only the
// writer, in the kernel; the game's thread goes on and hands the next output over once the
// writer is done (WrittenFd tells it when), or waits for it in ppoll together with the
// signal wake-up, so that a signal still reaches the game at once. The descriptor is written as it
// is: its flags, which the shell shares, are never changed.
class TerminalWriter {
public:
    explicit TerminalWriter(int fd);
    // Once what was handed over is written, the thread ends; a writer still held up by the
    // terminal is left to end with the process.
    ~TerminalWriter();
    TerminalWriter(const TerminalWriter&) = delete;
    TerminalWriter& operator=(const TerminalWriter&) = delete;

    // Hands `bytes` over, to be written after those handed over before; never waits.
    void Send(std::string_view bytes);
    // Waits in the kernel until everything handed over is written (true), or until `wakeFd`
    // is readable first (false).
    bool WaitUntilWritten(int wakeFd);
    // The same for at most `timeout`.
    bool WaitUntilWritten(int wakeFd, std::chrono::milliseconds timeout);
    // Everything handed over is written.
    bool Idle() const;
    // Readable once the thread has written something since the last TakeIdle: a wait loop
    // watches it while output waits for the terminal.
    int WrittenFd() const;
    // Idle, and WrittenFd read empty first, so that it turns readable only at the next write.
    bool TakeIdle();

    struct State;

private:
    bool WaitUntil(int wakeFd, std::optional<std::chrono::steady_clock::time_point> deadline);

    std::shared_ptr<State> state_;
    std::uint64_t sent_ = 0;
    std::thread thread_;
};

}  // namespace noughts
