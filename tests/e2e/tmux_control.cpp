// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/tmux_control.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <stdexcept>

namespace noughts::e2e {

namespace {

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// What follows "%begin" or "%end" on a block's lines: its time, number and flags.
std::string_view BlockTag(std::string_view line) {
    const auto space = line.find(' ');
    return space == std::string_view::npos ? std::string_view{} : line.substr(space);
}

}  // namespace

std::string TmuxQuoted(std::string_view word) {
    // Single quotes keep every character as it is, as in the shell; no word of the tests'
    // commands holds one.
    assert(word.find('\'') == std::string_view::npos);
    return "'" + std::string(word) + "'";
}

TmuxControl::TmuxControl(const std::vector<std::string>& tmux,
                         const std::vector<std::string>& environment, const std::string& session) {
    int ends[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe for tmux's control client");
    }
    commands_ = ends[1];
    std::vector<std::string> argv = tmux;
    // ignore-size: the client leaves the window the size that the test gave it.
    argv.insert(argv.end(), {"-C", "attach-session", "-t", session, "-f", "ignore-size"});
    test::ChildProcess::Options options;
    options.environment = environment;
    options.input = test::Stream::given;
    options.given = ends[0];
    options.output = test::Stream::pipe;
    try {
        client_.emplace(argv, options);
    } catch (...) {
        close(ends[0]);
        close(commands_);
        throw;
    }
    close(ends[0]);
    // tmux answers the attach command first, in a block like any other.
    for (;;) {
        const auto line = ReadLine(std::chrono::steady_clock::now() + std::chrono::seconds(30));
        if (!line || StartsWith(*line, "%error") || StartsWith(*line, "%exit")) {
            close(commands_);
            throw std::runtime_error("tmux's control client did not attach");
        }
        if (StartsWith(*line, "%end")) {
            break;
        }
    }
}

TmuxControl::~TmuxControl() {
    // At the end of its input the client detaches and ends.
    close(commands_);
}

std::optional<std::string> TmuxControl::Run(std::string_view commands, int count) {
    changed_ = false;
    if (gone_) {
        return std::nullopt;
    }
    std::string line(commands);
    line += '\n';
    for (std::size_t at = 0; at < line.size();) {
        const ssize_t written = write(commands_, line.data() + at, line.size() - at);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            gone_ = true;
            return std::nullopt;
        }
        at += static_cast<std::size_t>(written);
    }
    // Each command answers in a block of its own. Lines before a block are notifications:
    // changes that tmux may or may not have made before it ran the commands, so they count as
    // changes after them.
    std::string output;
    for (int block = 0; block < count; ++block) {
        std::string tag;
        for (;;) {
            const auto read = ReadLine(std::nullopt);
            if (!read) {
                return std::nullopt;
            }
            if (StartsWith(*read, "%begin")) {
                tag = BlockTag(*read);
                break;
            }
            changed_ = true;
        }
        bool failed = false;
        for (;;) {
            const auto read = ReadLine(std::nullopt);
            if (!read) {
                return std::nullopt;
            }
            if ((StartsWith(*read, "%end") || StartsWith(*read, "%error")) &&
                BlockTag(*read) == tag) {
                failed = failed || StartsWith(*read, "%error");
                break;
            }
            output += *read;
            output += '\n';
        }
        if (failed) {
            return std::nullopt;
        }
    }
    return output;
}

bool TmuxControl::WaitForChange(std::chrono::steady_clock::time_point deadline) {
    while (!changed_) {
        if (!ReadLine(deadline)) {
            return false;
        }
        // Outside a block every line is a notification.
        changed_ = true;
    }
    changed_ = false;
    return true;
}

std::optional<std::string> TmuxControl::ReadLine(
    std::optional<std::chrono::steady_clock::time_point> deadline) {
    for (;;) {
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            if (StartsWith(line, "%exit")) {
                gone_ = true;
            }
            return line;
        }
        if (gone_ && pending_.empty()) {
            return std::nullopt;
        }
        int timeoutMs = -1;
        if (deadline) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            timeoutMs = static_cast<int>(left.count());
        }
        pollfd output{client_->OutputFd(), POLLIN, 0};
        const int ready = poll(&output, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return std::nullopt;
        }
        char buffer[65536];
        const ssize_t got = read(client_->OutputFd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            gone_ = true;
            pending_.clear();
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace noughts::e2e
