// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/key.hpp"
#include "console/screen_model.hpp"
#include "console/textmode/psf_font.hpp"
#include "tests/support/board_play.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/xvfb_server.hpp"
#include "tests/window/game_replica.hpp"
#include "tests/window/stand_in_window_manager.hpp"
#include "tests/window/x_client.hpp"

namespace noughts::window_test {

// The wall clock now, which bounds the time of day at which a game seeded its generator.
timespec RealTimeNow();

// One key as xdotool types it (its X keysym name, or keys joined by "+") and the PC key that
// the console must receive from it; none for the window's own keys (full screen).
struct TypedKey {
    std::string keysym;
    std::optional<Key> key;
};

// The environment in which the tests run the program on `display`: SDL's X11 video and its
// dummy audio driver. NAME=value settings, to be put on top of this process's environment.
std::vector<std::string> GameEnvironment(const std::string& display);
// Starts `argv` with `settings` on top of this process's environment, its standard output and
// error going to a file of its own (ChildProcess::Output). Killed at once if it still runs
// when the object goes.
test::ChildProcess StartGame(const std::vector<std::string>& argv,
                             const std::vector<std::string>& settings);

// Digits, letters and blanks, one key each.
std::vector<TypedKey> Characters(std::string_view text);
TypedKey Enter();
TypedKey Escape();
// An answer to a prompt: the characters of `text`, then Enter.
std::vector<TypedKey> Answer(std::string_view text);

// The board that `screen` shows, every cell of which can be read.
test::Board ReadBoard(const ScreenModel& screen);

// A run of `noughts --window` on an Xvfb of the test's own, with SDL's X11 video and its
// dummy audio driver, typed at through XTest (xdotool) and read back from the X server pixel
// for pixel, beside its replica on the headless console.
class WindowSession {
public:
    struct Options {
        int screenWidth = 2400;
        int screenHeight = 1400;
        // Starts the stand-in window manager before the game, for full screen.
        bool windowManager = false;
        // How long it takes to answer a full-screen request.
        std::chrono::milliseconds windowManagerDelay{0};
        std::vector<std::string> arguments = {"--window"};
        // NAME=value settings for the program, in place of the tests' own of the same names.
        std::vector<std::string> environment = {};
    };

    WindowSession() : WindowSession(Options{}) {}
    explicit WindowSession(const Options& options);

    // Types `keys` into the window, `between` apart, and gives the replica the same PC keys.
    void Type(const std::vector<TypedKey>& keys,
              std::chrono::milliseconds between = std::chrono::milliseconds{30});
    // Waits until a capture of the window shows exactly what the replica's console shows after
    // the keys so far, in one of its blink phases. Returns that screen; on failure, records
    // it with the difference seen last and returns nullopt.
    std::optional<ScreenModel> ExpectShown(std::chrono::milliseconds limit = std::chrono::seconds{
                                               20});
    // Clicks the first mouse button over the middle of the text cell (row, column), through
    // the picture's scaling in the window as it now is, and gives the replica `typed`, the
    // keys that the click must type.
    void Click(int row, int column, const std::vector<Key>& typed) { Drag({{row, column}}, typed); }
    // The same with the button pressed over the first cell, held while the pointer moves over
    // the others, and let go over the last.
    void Drag(const std::vector<std::pair<int, int>>& cells, const std::vector<Key>& typed);
    // Puts the key `keysym` down, or lets it up again; held, the X server repeats it.
    void KeyDown(const std::string& keysym);
    void KeyUp(const std::string& keysym);
    // Holds `key` down for `duration`, so that the X server repeats it, and waits until the
    // window shows what the console shows for the key typed some number of times. Returns
    // that number, or records the failure and returns nullopt.
    std::optional<int> HoldAndExpect(const TypedKey& key, std::chrono::milliseconds duration);
    // Waits for the program's end; returns its wait status, or nullopt when it still runs.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = std::chrono::seconds{10});
    // The exit status that the replica's program ended with, when it has ended.
    std::optional<int> ReplicaExitStatus() const;

    XClient& X() { return x_; }
    // The stand-in window manager, where the options asked for one.
    StandInWindowManager* WindowManager() { return windowManager_ ? &*windowManager_ : nullptr; }
    XClient::Window Window() const { return window_; }
    test::ChildProcess& Game() { return game_; }
    const std::string& Display() const { return xvfb_.Display(); }
    pid_t ServerPid() const { return xvfb_.Pid(); }

private:
    struct Shown {
        ScreenModel screen;
        std::size_t alternative = 0;
        std::vector<bool> keep;  // the alternative's candidates that show the screen
    };
    // Waits until a capture shows the screen of some candidate of one of `alternatives`;
    // gives the first such alternative and which of its candidates show that screen.
    std::optional<Shown> ExpectShownOneOf(const std::vector<GameReplica>& alternatives,
                                          std::chrono::milliseconds limit);

    test::XvfbServer xvfb_;
    XClient x_;
    std::optional<StandInWindowManager> windowManager_;
    timespec started_{};
    std::chrono::steady_clock::time_point steadyStart_ = std::chrono::steady_clock::now();
    test::ChildProcess game_;
    XClient::Window window_ = 0;
    std::optional<GameReplica> replica_;
    Font8x16 font_;
};

// The rows of `screen` as text, one line each, for failure messages.
std::string ScreenText(const ScreenModel& screen);
// Whether `text` stands anywhere on the screen.
bool Shows(const ScreenModel& screen, std::string_view text);

}  // namespace noughts::window_test
