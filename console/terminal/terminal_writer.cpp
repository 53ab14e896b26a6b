// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/terminal_writer.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace noughts {

struct TerminalWriter::State {
    explicit State(int outputFd) : fd(outputFd) {}
    ~State() { close(writtenFd); }

    const int fd;
    // Readable once the writer has written something since it was last read.
    const int writtenFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mutable std::mutex mutex;
    std::condition_variable work;
    std::string pending;        // guarded by mutex
    std::uint64_t written = 0;  // guarded by mutex: bytes written or given up
    bool stop = false;          // guarded by mutex
};

namespace {

void WriteAll(int fd, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + at, bytes.size() - at);
        if (count > 0) {
            at += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Someone else made the description non-blocking: wait for room as a blocking
            // write would.
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, -1);
        } else {
            return;  // the terminal is gone (EIO after a hang-up): the bytes have nowhere to go
        }
    }
}

void Run(const std::shared_ptr<TerminalWriter::State>& state) {
    // A name of its own, so that it is told from the game's thread in the thread lists.
    pthread_setname_np(pthread_self(), "noughts-writer");
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->work.wait(lock, [&] { return state->stop || !state->pending.empty(); });
        if (state->pending.empty()) {
            return;
        }
        const std::string bytes = std::move(state->pending);
        state->pending.clear();
        lock.unlock();
        WriteAll(state->fd, bytes);
        lock.lock();
        state->written += bytes.size();
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t told = write(state->writtenFd, &one, sizeof one);
    }
}

}  // namespace

TerminalWriter::TerminalWriter(int fd) : state_(std::make_shared<State>(fd)) {
    if (state_->writtenFd < 0) {
        throw std::runtime_error("cannot create the terminal writer's event");
    }
    // Signals are for the game's thread, which waits for them; the writer never takes one.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread(Run, state_);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TerminalWriter::~TerminalWriter() {
    const bool idle = Idle();
    {
        const std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->work.notify_one();
    if (idle) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void TerminalWriter::Send(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    {
        const std::lock_guard lock(state_->mutex);
        state_->pending.append(bytes);
    }
    sent_ += bytes.size();
    state_->work.notify_one();
}

bool TerminalWriter::Idle() const {
    const std::lock_guard lock(state_->mutex);
    return state_->written == sent_;
}

int TerminalWriter::WrittenFd() const {
    return state_->writtenFd;
}

bool TerminalWriter::TakeIdle() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = read(state_->writtenFd, &count, sizeof count);
    return Idle();
}

bool TerminalWriter::WaitUntilWritten(int wakeFd) {
    return WaitUntil(wakeFd, std::nullopt);
}

bool TerminalWriter::WaitUntilWritten(int wakeFd, std::chrono::milliseconds timeout) {
    return WaitUntil(wakeFd, std::chrono::steady_clock::now() + timeout);
}

bool TerminalWriter::WaitUntil(int wakeFd,
                               std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        if (Idle()) {
            return true;
        }
        timespec timeout{};
        if (deadline) {
            const auto left = std::max(std::chrono::steady_clock::duration::zero(),
                                       *deadline - std::chrono::steady_clock::now());
            if (left == std::chrono::steady_clock::duration::zero()) {
                return false;
            }
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        pollfd fds[2] = {{state_->writtenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (ppoll(fds, 2, deadline ? &timeout : nullptr, nullptr) < 0) {
            continue;  // EINTR: a signal's handler has written to the wake-up pipe
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return Idle();
        }
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t taken = read(state_->writtenFd, &count, sizeof count);
    }
}

}  // namespace noughts
