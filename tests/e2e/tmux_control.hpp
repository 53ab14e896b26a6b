// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.hpp"

namespace noughts::e2e {

// One tmux client in control mode, attached for as long as this lives. tmux tells such a client
// of every change as it happens (a pane's output, a resize, a window renamed), so a test sleeps
// until the pane has changed instead of asking again and again; and the client runs the
// commands that read the pane, each answered in a block of its own.
//
// tmux drops the notice of what a program wrote just before it ended, so whoever waits for
// that output must also be told of the end (see TmuxSession).
class TmuxControl {
public:
    // `tmux` is the command line up to the tmux command (program, socket, configuration);
    // `session` the session to attach to.
    TmuxControl(const std::vector<std::string>& tmux, const std::vector<std::string>& environment,
                const std::string& session);
    TmuxControl(const TmuxControl&) = delete;
    TmuxControl& operator=(const TmuxControl&) = delete;
    ~TmuxControl();

    // Runs one line of `count` tmux commands (separated by " ; "), all of them before tmux
    // does anything else, and gives what they printed, or nothing when tmux answers with an
    // error or has gone.
    std::optional<std::string> Run(std::string_view commands, int count = 1);
    // Sleeps until tmux reports a change after the start of the last Run, or until `deadline`;
    // false then, or when tmux has gone.
    bool WaitForChange(std::chrono::steady_clock::time_point deadline);
    bool Gone() const { return gone_; }

private:
    // The next line that tmux has written, without its newline; nothing at `deadline` or at
    // the end of its output.
    std::optional<std::string> ReadLine(
        std::optional<std::chrono::steady_clock::time_point> deadline);

    int commands_ = -1;  // the write end of the client's standard input
    std::optional<test::ChildProcess> client_{};
    std::string pending_{};
    bool changed_ = false;
    bool gone_ = false;
};

// `word` as one word of a tmux command line.
std::string TmuxQuoted(std::string_view word);

}  // namespace noughts::e2e
