// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/vt_screen.hpp"

namespace noughts::bench {

using Clock = std::chrono::steady_clock;

// What the program has written to its terminal, counted chunk by chunk as the reads return it.
struct OutputCounters {
    std::size_t bytes = 0;
    // Chunks after which at least one cell showed something else. Updates that reach the
    // terminal together arrive as one chunk, so this is a lower bound of the updates sent.
    std::size_t updates = 0;
    // For every update, the bytes of a full repaint of the screen as it then stood.
    std::size_t fullRepaintBytes = 0;
};

using ScreenCondition = std::function<bool(const test::VtScreen&)>;

// One program running in a new pseudo-terminal of 80 x 25 cells. Its output is read only in
// the calls below, each read stamped with the time it returned, and fed to a test::VtScreen.
class PtySession {
public:
    // `environment` holds NAME=VALUE pairs set for the program on top of this process's own.
    PtySession(const std::vector<std::string>& command,
               const std::vector<std::pair<std::string, std::string>>& environment);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Writes every chunk read, with its time, to `path` (for finding out what the program sent).
    void TraceTo(const std::string& path);

    pid_t Pid() const { return child_->Pid(); }
    Clock::time_point Started() const { return started_; }
    const test::VtScreen& Screen() const { return screen_; }
    const OutputCounters& Counters() const { return counters_; }
    bool Ended() const { return endOfOutput_; }

    // Writes `keys` to the terminal; returns the time just before the write.
    Clock::time_point Send(std::string_view keys);
    // Reads until `condition` holds after a chunk. Returns the time at which that chunk was
    // read (the last chunk's time when it already holds), or nothing after `timeout` or at the
    // end of the output.
    std::optional<Clock::time_point> WaitFor(const ScreenCondition& condition,
                                             std::chrono::milliseconds timeout);
    // Reads whatever arrives during `duration`.
    void ReadFor(std::chrono::milliseconds duration);
    // Reads until the program ends; its exit status, or nothing after `timeout`.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout);

private:
    // Waits at most until `deadline` for one chunk and takes it in. False at the deadline or at
    // the end of the output.
    bool ReadChunk(Clock::time_point deadline);

    test::VtScreen screen_{};
    std::optional<test::ChildProcess> child_;
    int master_ = -1;  // the child's terminal, which child_ owns
    bool endOfOutput_ = false;
    Clock::time_point started_{};
    Clock::time_point lastChunk_{};
    OutputCounters counters_{};
    std::vector<char> buffer_ = std::vector<char>(65536);
    std::FILE* trace_ = nullptr;
};

}  // namespace noughts::bench
