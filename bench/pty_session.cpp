// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/pty_session.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "bench/full_repaint.hpp"

namespace noughts::bench {

// Starts a program on its own terminal and follows its output on an emulated screen. WaitFor,
// ReadFor and WaitExit all draw on ReadChunk, which does the one read of the terminal and updates
// the screen, the counters, the trace and the time of the last chunk. Output that arrives between
// these calls stays in the terminal and is stamped when a later call reads it. Once the end of the
// output is seen, ReadChunk returns false at once from then on.
PtySession::PtySession(const std::vector<std::string>& command,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    if (command.empty()) {
        throw std::invalid_argument("no program to start");
    }
    std::vector<std::string> settings;
    for (const auto& [name, value] : environment) {
        settings.push_back(name + "=" + value);
    }
    test::ChildProcess::Options options;
    // The size is the terminal's alone, as in a terminal window.
    options.environment = test::EnvironmentWith(settings, {"LINES", "COLUMNS"});
    options.input = options.output = options.error = test::Stream::session;
    options.terminalRows = screen_.Rows();
    options.terminalColumns = screen_.Columns();
    options.stopSignal = SIGKILL;
    // Taken before the child exists, so times measured from here include the start of the process.
    started_ = Clock::now();
    child_.emplace(command, options);
    master_ = child_->SessionFd();
    // Gives WaitFor a time to return when its condition holds before any output has come.
    lastChunk_ = started_;
}

PtySession::~PtySession() {
    if (trace_ != nullptr) {
        std::fclose(trace_);
    }
}

void PtySession::TraceTo(const std::string& path) {
    trace_ = std::fopen(path.c_str(), "w");
}

Clock::time_point PtySession::Send(std::string_view keys) {
    const Clock::time_point now = Clock::now();
    // A terminal may accept only part of the keys; what it took is dropped from the front and the
    // rest is written in the next turn.
    while (!keys.empty()) {
        const ssize_t written = write(master_, keys.data(), keys.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error(std::string("write to terminal: ") + std::strerror(errno));
        }
        keys.remove_prefix(static_cast<std::size_t>(written));
    }
    return now;
}

bool PtySession::ReadChunk(Clock::time_point deadline) {
    if (endOfOutput_) {
        return false;
    }
    // Only an interrupted call repeats the loop. The time left is worked out anew each turn, so
    // signals cannot stretch the deadline.
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return false;
        }
        // ppoll takes seconds and nanoseconds apart: 1.5 s becomes 1 and 500000000.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        timespec timeout{};
        timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        pollfd fd{master_, POLLIN, 0};
        const int ready = ppoll(&fd, 1, &timeout, nullptr);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t got = read(master_, buffer_.data(), buffer_.size());
        // Stamped before the trace and the screen are dealt with, so that their cost does not
        // count as the program's delay.
        const Clock::time_point now = Clock::now();
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // EIO: the last holder of the terminal's slave side has closed it.
            endOfOutput_ = true;
            return false;
        }
        if (trace_ != nullptr) {
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
            std::fprintf(trace_, "%10lld us %5zd bytes: ", static_cast<long long>(us), got);
            for (ssize_t i = 0; i < got; ++i) {
                // Where char is signed, bytes from 0x80 up would be negative and pass for control
                // characters below; as unsigned they go to the trace unchanged.
                const auto byte = static_cast<unsigned char>(buffer_[static_cast<std::size_t>(i)]);
                if (byte == 0x1B) {
                    std::fputs("\\e", trace_);
                } else if (byte < 0x20 || byte == 0x7F) {
                    std::fprintf(trace_, "\\x%02x", byte);
                } else {
                    std::fputc(byte, trace_);
                }
            }
            std::fputc('\n', trace_);
        }
        // The whole screen is copied to compare it after the feed. A chunk that leaves every cell
        // as it was adds to bytes but not to updates.
        const std::vector<test::VtCell> before = screen_.Cells();
        screen_.Feed(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
        counters_.bytes += static_cast<std::size_t>(got);
        const bool changed = before != screen_.Cells();
        if (changed) {
            ++counters_.updates;
            counters_.fullRepaintBytes += FullRepaintBytes(screen_);
        }
        lastChunk_ = now;
        return true;
    }
}

std::optional<Clock::time_point> PtySession::WaitFor(const ScreenCondition& condition,
                                                     std::chrono::milliseconds timeout) {
    // The screen may already show it from an earlier read, and the program may send nothing more
    // until it gets a key.
    if (condition(screen_)) {
        return lastChunk_;
    }
    // Fixed once for all chunks, so a steady stream of output cannot prolong the wait.
    const Clock::time_point deadline = Clock::now() + timeout;
    while (ReadChunk(deadline)) {
        if (condition(screen_)) {
            return lastChunk_;
        }
    }
    return std::nullopt;
}

void PtySession::ReadFor(std::chrono::milliseconds duration) {
    const Clock::time_point deadline = Clock::now() + duration;
    while (ReadChunk(deadline)) {
    }
}

std::optional<int> PtySession::WaitExit(std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (const std::optional<int> status = child_->WaitEnd(std::chrono::milliseconds(0))) {
            // A program ended by a signal gets the shell's form of status: signal 9 gives 137.
            return WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The time left is cut to whole milliseconds, so less than one counts as timed out.
        if (left <= std::chrono::milliseconds(0)) {
            return std::nullopt;
        }
        // Keep the terminal drained so that the program is never held up writing to it; after
        // the end of the output, only the end of the program is left to wait for.
        if (!ReadChunk(deadline) && endOfOutput_) {
            // At the end of the output ReadChunk no longer waits, and without this the loop would
            // spin. The result is not used here; the next turn asks for the status again.
            child_->WaitEnd(left);
        }
    }
}

}  // namespace noughts::bench
