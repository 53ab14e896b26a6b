// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/tmux_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "tests/support/child_process.hpp"

namespace noughts::e2e {

namespace {

// Runs a program in a private tmux server and drives it by starting one tmux client per request.
// The constructor creates server, session and pane; every later request passes through Tmux, which
// reaches the same server by the socket name, unique through the process id and a counter. Input
// goes out as send-keys or a pasted buffer, and the screen comes back as text that Capture turns
// into a PaneCapture. The waiting methods poll those answers until a condition holds or a deadline
// passes.
std::string UniqueSocketName() {
    static std::atomic<int> counter{0};
    return "noughts-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The server takes its environment from the first client: a UTF-8 locale, and no trace of a
// tmux that the tests themselves may run in.
std::vector<std::string> ClientEnvironment() {
    return test::EnvironmentWith({"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "TMUX=", "TMUX_PANE="});
}

}  // namespace

TmuxSession::TmuxSession(const std::vector<std::string>& command, const Options& options)
    : socket_(UniqueSocketName()), target_("e2e:0.0") {
    // One tmux command per line.
    // clang-format off
    std::vector<std::string> arguments = {
        "start-server", ";",
        "set-option", "-g", "default-terminal", "xterm-256color", ";",
        "set-option", "-g", "remain-on-exit", "on", ";",
        "set-option", "-g", "status", "off", ";",
        "set-option", "-g", "history-limit", "0", ";",
        "new-session", "-d", "-s", "e2e",
        "-x", std::to_string(options.width), "-y", std::to_string(options.height), "env"};
    // clang-format on
    for (const auto& name : options.unset) {
        arguments.insert(arguments.end(), {"-u", name});
    }
    arguments.insert(arguments.end(), options.environment.begin(), options.environment.end());
    arguments.insert(arguments.end(), command.begin(), command.end());
    // The watcher attaches to a session of the same group, so that the game's session stays
    // unattached: tmux marks a bell only in a window that no client is looking at. A pane's
    // end is no notification of its own (and a hook's commands notify nobody), so the hook
    // types a key into a window of its own whose terminal echoes it: that is output, which
    // the watcher hears of.
    // clang-format off
    arguments.insert(arguments.end(), {
        ";", "new-session", "-d", "-s", "e2e-watch", "-t", "e2e",
        ";", "new-window", "-d", "-t", "e2e-watch:1", "cat",
        ";", "set-hook", "-g", "pane-died", "send-keys -t e2e-watch:1.0 -l ."});
    // clang-format on
    Tmux(arguments);
    control_ = std::make_unique<TmuxControl>(TmuxCommand(), ClientEnvironment(), "e2e-watch");
    // tmux runs that hook only once it has the program's exit status, which it now and then
    // never learns when it has seen the terminal close first. The pane is dead all the same,
    // and a subscription, which tmux looks at once a second, tells of it then.
    Control("refresh-client -B " + TmuxQuoted("dead:%*:#{pane_dead}"));
    socketPath_ = Format("#{socket_path}");
}

TmuxSession::~TmuxSession() {
    // Close may have ended the server already, so a failing exit status is accepted here instead
    // of throwing out of a destructor.
    Tmux({"kill-server"}, false);
    // The server leaves its socket behind when it is killed.
    if (!socketPath_.empty()) {
        unlink(socketPath_.c_str());
    }
}

std::vector<std::string> TmuxSession::TmuxCommand() const {
    return {"tmux", "-L", socket_, "-f", "/dev/null", "-u"};
}

std::string TmuxSession::Tmux(std::vector<std::string> arguments, bool mustSucceed) {
    std::vector<std::string> argv = TmuxCommand();
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    test::ProcessOptions options;
    options.environment = ClientEnvironment();
    test::ProcessResult result = test::RunProcess(argv, options);
    if (mustSucceed && (result.timedOut || result.exitStatus != 0)) {
        throw std::runtime_error("tmux " + arguments.front() + " failed: " + result.standardError);
    }
    return result.standardOutput;
}

void TmuxSession::Type(std::string_view text) {
    if (!text.empty()) {
        // -l sends the text literally, so "Enter" is five letters and not the key; "--" lets the
        // text begin with a dash.
        Tmux({"send-keys", "-t", target_, "-l", "--", std::string(text)});
    }
}

void TmuxSession::Press(std::initializer_list<std::string_view> keys) {
    std::vector<std::string> arguments = {"send-keys", "-t", target_};
    for (const auto key : keys) {
        arguments.emplace_back(key);
    }
    Tmux(arguments);
}

// Every byte becomes an argument of its own, so long input is split to keep command lines short:
// 1300 bytes go out as 512, 512 and 276. Each client ends before the next starts, which keeps the
// order. Empty input sends nothing.
void TmuxSession::SendBytes(std::string_view bytes) {
    // send-keys -H takes each byte as two hex digits: nothing is translated on the way.
    constexpr std::size_t chunk = 512;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        std::vector<std::string> arguments = {"send-keys", "-t", target_, "-H"};
        const std::string_view part = bytes.substr(at, chunk);
        for (const char b : part) {
            char two[3] = {};
            // Without the cast, a signed char such as 0xC3 would widen to a negative int and print
            // as "ffffffc3", cut here to "ff".
            std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(b));
            arguments.emplace_back(two);
        }
        Tmux(arguments);
    }
}

void TmuxSession::Paste(std::string_view bytes) {
    // The buffer goes in through a file-less set-buffer; tmux keeps the bytes as they are.
    Tmux({"set-buffer", "-b", "e2e", "--", std::string(bytes)});
    // -d deletes the buffer once it is pasted, so the name is free for the next call.
    Tmux({"paste-buffer", "-b", "e2e", "-d", "-t", target_});
}

void TmuxSession::Resize(int width, int height) {
    Tmux({"resize-window", "-t", "e2e", "-x", std::to_string(width), "-y", std::to_string(height)});
}

void TmuxSession::Close() {
    Tmux({"kill-server"});
}

std::string TmuxSession::Control(const std::string& commands, int count) {
    const auto out = control_ ? control_->Run(commands, count) : std::nullopt;
    if (!out) {
        throw std::runtime_error("tmux refused or has gone: " + commands);
    }
    return *out;
}

PaneCapture TmuxSession::Capture() {
    // One line for the size, the cursor and the cells, so that nothing can change between
    // them.
    const std::string target = TmuxQuoted(target_);
    const std::string out = Control(
        "display-message -p -t " + target + " " +
            TmuxQuoted("#{pane_width} #{pane_height} #{cursor_y} #{cursor_x} #{cursor_flag}") +
            " ; capture-pane -p -e -N -t " + target,
        2);
    const std::size_t firstLine = out.find('\n');
    int width = 0;
    int height = 0;
    int cursorRow = 0;
    int cursorColumn = 0;
    int cursorVisible = 0;
    const int fields = std::sscanf(out.substr(0, firstLine).c_str(), "%d %d %d %d %d", &width,
                                   &height, &cursorRow, &cursorColumn, &cursorVisible);
    if (fields != 5 || width <= 0 || height <= 0) {
        throw std::runtime_error("tmux gave no pane size: " + out);
    }
    PaneCapture capture(
        firstLine == std::string::npos ? "" : std::string_view(out).substr(firstLine + 1), width,
        height);
    capture.SetCursor(cursorRow + 1, cursorColumn + 1, cursorVisible == 1);
    return capture;
}

std::string TmuxSession::Format(std::string_view format) {
    std::string out =
        Control("display-message -p -t " + TmuxQuoted(target_) + " " + TmuxQuoted(format));
    if (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

bool TmuxSession::WaitForChange(std::chrono::steady_clock::time_point deadline) {
    return control_ && control_->WaitForChange(deadline);
}

std::optional<PaneCapture> TmuxSession::WaitFor(
    const std::function<bool(const PaneCapture&)>& condition, std::string_view what,
    std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        PaneCapture capture = Capture();
        if (condition(capture)) {
            return capture;
        }
        if (!WaitForChange(deadline)) {
            ADD_FAILURE() << "timed out waiting for " << what << "; the pane shows:\n"
                          << capture.Dump();
            return std::nullopt;
        }
    }
}

std::optional<PaneCapture> TmuxSession::TryWaitFor(
    const std::function<bool(const PaneCapture&)>& condition,
    std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        PaneCapture capture = Capture();
        if (condition(capture)) {
            return capture;
        }
        if (!WaitForChange(deadline)) {
            return std::nullopt;
        }
    }
}

std::optional<PaneCapture> TmuxSession::WaitForText(std::string_view text,
                                                    std::chrono::seconds timeout) {
    return WaitFor([&](const PaneCapture& c) { return c.Contains(text); },
                   "\"" + std::string(text) + "\"", timeout);
}

std::optional<TmuxSession::Exit> TmuxSession::WaitForExit(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::string out = Format("#{pane_dead} #{pane_dead_status}");
        int dead = 0;
        int status = 0;
        const int fields = std::sscanf(out.c_str(), "%d %d", &dead, &status);
        if (fields >= 1 && dead == 1) {
            Exit exit;
            if (fields == 2) {
                exit.status = status;
            }
            return exit;
        }
        if (!WaitForChange(deadline)) {
            ADD_FAILURE() << "timed out waiting for the program to end (tmux now says: dead, "
                          << "status, process: "
                          << Format("#{pane_dead} #{pane_dead_status} #{pane_pid}")
                          << "); the pane shows:\n"
                          << Capture().Dump();
            return std::nullopt;
        }
    }
}

}  // namespace noughts::e2e
