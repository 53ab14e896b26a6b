// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/pty_session.hpp"

#include <poll.h>
#include <pty.h>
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

PtySession::PtySession(const std::vector<std::string>& command,
                       const std::vector<std::pair<std::string, std::string>>& environment) {
    if (command.empty()) {
        throw std::invalid_argument("no program to start");
    }
    winsize size{};
    size.ws_row = VtScreen::rows;
    size.ws_col = VtScreen::columns;
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
        throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    }
    if (pid_ == 0) {
        for (const auto& [name, value] : environment) {
            setenv(name.c_str(), value.c_str(), 1);
        }
        unsetenv("LINES");
        unsetenv("COLUMNS");
        execv(argv[0], argv.data());
        _exit(127);
    }
    lastChunk_ = started_;
}

PtySession::~PtySession() {
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
    if (trace_ != nullptr) {
        std::fclose(trace_);
    }
}

void PtySession::TraceTo(const std::string& path) {
    trace_ = std::fopen(path.c_str(), "w");
}

Clock::time_point PtySession::Send(std::string_view keys) {
    const Clock::time_point now = Clock::now();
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
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            return false;
        }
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
        const VtScreen before = screen_;
        screen_.Feed(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
        counters_.bytes += static_cast<std::size_t>(got);
        bool changed = false;
        for (int row = 1; row <= VtScreen::rows && !changed; ++row) {
            for (int column = 1; column <= VtScreen::columns; ++column) {
                if (!(before.At(row, column) == screen_.At(row, column))) {
                    changed = true;
                    break;
                }
            }
        }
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
    if (condition(screen_)) {
        return lastChunk_;
    }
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
    while (!reaped_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        // Keep the terminal drained so that the program is never held up writing to it; after
        // the end of the output, just let time pass in the kernel.
        const auto step =
            std::min<Clock::duration>(deadline - Clock::now(), std::chrono::milliseconds(10));
        if (!ReadChunk(Clock::now() + step) && endOfOutput_) {
            pollfd none{-1, 0, 0};
            poll(&none, 1, 10);
        }
    }
    return exitStatus_;
}

}  // namespace noughts::bench
