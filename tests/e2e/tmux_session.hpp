// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/pane_capture.hpp"
#include "tests/e2e/tmux_control.hpp"

namespace noughts::e2e {

// One tmux server of its own (a private socket, so that tests run side by side and never
// touch the user's tmux) with one session of one pane that runs `command`. The pane's
// terminal is xterm-256color with a UTF-8 locale; it stays after its program has ended, so
// that the exit status and the last screen can be read. The server goes when this does.
class TmuxSession {
public:
    struct Options {
        int width = 80;
        int height = 25;
        // NAME=value settings for the pane's environment, and names to take out of it.
        std::vector<std::string> environment{};
        std::vector<std::string> unset{};
    };

    TmuxSession(const std::vector<std::string>& command, const Options& options);
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;
    ~TmuxSession();

    // Types `text` as it stands (UTF-8), one key per character.
    void Type(std::string_view text);
    // Presses keys by their tmux names: "Enter", "Escape", "BSpace", "C-c", "Up", "F1"...
    void Press(std::initializer_list<std::string_view> keys);
    // Sends bytes to the pane's terminal exactly as given, as a paste or a terminal would.
    void SendBytes(std::string_view bytes);
    // Pastes `bytes` through a tmux buffer in one write.
    void Paste(std::string_view bytes);
    void Resize(int width, int height);
    // Ends the server, which closes the pane's terminal under whatever still uses it: the
    // kernel sends its hang-up only to the session whose controlling terminal it was.
    void Close();

    PaneCapture Capture();
    // A tmux format of the pane, such as "#{pane_dead}".
    std::string Format(std::string_view format);
    bool Dead() { return Format("#{pane_dead}") == "1"; }

    // Sleeps until tmux reports that the pane may have changed since the last Capture or Format
    // (its program wrote to it, it was resized, it died), or until `deadline`; false then.
    bool WaitForChange(std::chrono::steady_clock::time_point deadline);

    // Captures the pane, and again at each change, until `condition` holds, and gives that
    // capture; after `timeout` records a test failure that names `what` and shows the last
    // capture, and gives nothing.
    std::optional<PaneCapture> WaitFor(const std::function<bool(const PaneCapture&)>& condition,
                                       std::string_view what,
                                       std::chrono::seconds timeout = defaultTimeout);
    // The same until `deadline`, which is no failure: gives the capture, or nothing then.
    std::optional<PaneCapture> TryWaitFor(const std::function<bool(const PaneCapture&)>& condition,
                                          std::chrono::steady_clock::time_point deadline);
    std::optional<PaneCapture> WaitForText(std::string_view text,
                                           std::chrono::seconds timeout = defaultTimeout);
    // Waits for the program to end. tmux 3.3 does not always learn the exit status of a
    // pane's program (it may see the terminal close first and then lose the status), so the
    // status comes only when tmux has it; the game's tests take it from their wrapper.
    struct Exit {
        std::optional<int> status{};
    };
    std::optional<Exit> WaitForExit(std::chrono::seconds timeout = defaultTimeout);

    // Generous: a sanitized build on a busy machine is slow, and waiting costs nothing when
    // the condition comes true at once.
    static constexpr std::chrono::seconds defaultTimeout{30};

private:
    std::vector<std::string> TmuxCommand() const;
    std::string Tmux(std::vector<std::string> arguments, bool mustSucceed = true);
    // Runs `count` commands through the control client; throws when tmux refuses them or has
    // gone.
    std::string Control(const std::string& commands, int count = 1);

    std::string socket_{};
    std::string socketPath_{};
    std::string target_{};
    std::unique_ptr<TmuxControl> control_{};
};

}  // namespace noughts::e2e
