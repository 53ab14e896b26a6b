// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/window_session.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "console/headless/screen_text.hpp"
#include "console/window/console_font.hpp"
#include "tests/window/frame_compare.hpp"

namespace noughts::window_test {

namespace {

using namespace std::chrono_literals;

timespec RealTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

std::vector<std::string> GameArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {NOUGHTS_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

std::vector<std::string> GameEnvironment(const std::string& display) {
    return {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            // SDL opens libX11 and its extensions with dlopen and closes them at SDL_Quit, so
            // what they keep until the end shows as leaks of an unknown module, which no
            // suppression can name. The window's own code is checked for leaks by its unit
            // tests.
            "ASAN_OPTIONS=detect_leaks=0"};
}

bool SameScreen(const ScreenModel& a, const ScreenModel& b) {
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            if (a.At(row, column) != b.At(row, column)) {
                return false;
            }
        }
    }
    return a.CursorVisible() == b.CursorVisible() && a.CursorRow() == b.CursorRow() &&
           a.VisibleCursorColumn() == b.VisibleCursorColumn() &&
           a.BorderColour() == b.BorderColour();
}

}  // namespace

std::vector<TypedKey> Characters(std::string_view text) {
    std::vector<TypedKey> keys;
    for (const char c : text) {
        keys.push_back(TypedKey{c == ' ' ? "space" : std::string(1, c),
                                Key::Character(static_cast<std::uint8_t>(c))});
    }
    return keys;
}

TypedKey Enter() {
    return TypedKey{"Return", Key::Character(keycode::enter)};
}

TypedKey Escape() {
    return TypedKey{"Escape", Key::Character(keycode::escape)};
}

WindowSession::WindowSession(const Options& options)
    : xvfb_(options.screenWidth, options.screenHeight),
      x_(xvfb_.Display()),
      windowManager_(options.windowManager
                         ? std::optional<StandInWindowManager>{std::in_place, xvfb_.Display()}
                         : std::nullopt),
      started_(RealTimeNow()),
      game_(GameArguments(options.arguments), GameEnvironment(xvfb_.Display())),
      font_(LoadConsoleFont()) {
    const auto window = x_.WaitForWindowOf(game_.Pid(), 20s);
    if (!window) {
        throw std::runtime_error("no window appeared; the program wrote: " + game_.Output());
    }
    window_ = *window;
    // The game seeds its generator before its window appears.
    replica_.emplace(started_, RealTimeNow());
    x_.Focus(window_);
}

void WindowSession::Type(const std::vector<TypedKey>& keys) {
    constexpr std::chrono::milliseconds between{30};
    std::vector<std::string> argv = {NOUGHTS_XDOTOOL, "key", "--delay",
                                     std::to_string(between.count())};
    auto when = std::chrono::steady_clock::now() - steadyStart_;
    for (const TypedKey& key : keys) {
        argv.push_back(key.keysym);
        if (key.key) {
            replica_->Press(*key.key, FromNanoseconds(when));
        }
        when += between;
    }
    const int status = RunToEnd(argv, {"DISPLAY=" + xvfb_.Display()});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed: " << status;
}

std::optional<ScreenModel> WindowSession::ExpectShown(std::chrono::milliseconds limit) {
    const std::vector<GameReplica::Outcome> outcomes = replica_->Replay();
    // Candidates that show the same screen share its frames.
    std::vector<std::size_t> screenOf(outcomes.size());
    std::vector<std::vector<PixelFrame>> frames;
    std::vector<std::size_t> firstWith;
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        std::size_t s = 0;
        while (s < firstWith.size() &&
               !SameScreen(outcomes[firstWith[s]].screen, outcomes[i].screen)) {
            ++s;
        }
        if (s == firstWith.size()) {
            firstWith.push_back(i);
            frames.push_back(FramesOf(outcomes[i].screen, font_));
        }
        screenOf[i] = s;
    }

    const auto end = std::chrono::steady_clock::now() + limit;
    std::optional<Capture> last;
    for (;;) {
        last = x_.Grab(window_);
        if (last) {
            for (std::size_t s = 0; s < frames.size(); ++s) {
                for (const PixelFrame& frame : frames[s]) {
                    if (Difference(*last, frame).empty()) {
                        std::vector<bool> keep(outcomes.size());
                        for (std::size_t i = 0; i < outcomes.size(); ++i) {
                            keep[i] = screenOf[i] == s;
                        }
                        replica_->Keep(keep);
                        return outcomes[firstWith[s]].screen;
                    }
                }
            }
        }
        if (std::chrono::steady_clock::now() >= end) {
            break;
        }
        std::this_thread::sleep_for(30ms);
    }
    std::string report = "the window never showed the replica's screen";
    if (!last) {
        report += "; it could not be read";
    } else if (!frames.empty()) {
        const std::string path =
            testing::TempDir() + "noughts-window-" + std::to_string(getpid()) + ".ppm";
        WritePpm(*last, path);
        report += "; the last capture (" + path + ") differs at " + Difference(*last, frames[0][0]);
    }
    ADD_FAILURE() << report << "\nthe replica's screen (" << outcomes.size() << " candidates):\n"
                  << (outcomes.empty() ? "" : ScreenText(outcomes[0].screen))
                  << "the program wrote: " << game_.Output();
    return std::nullopt;
}

std::optional<int> WindowSession::WaitExit(std::chrono::milliseconds limit) {
    return game_.WaitExit(limit);
}

std::optional<int> WindowSession::ReplicaExitStatus() const {
    const auto outcomes = replica_->Replay();
    return outcomes.empty() ? std::nullopt : outcomes[0].exitStatus;
}

std::string ScreenText(const ScreenModel& screen) {
    std::string text;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        text += RowText(screen, row) + "|\n";
    }
    return text;
}

bool Shows(const ScreenModel& screen, std::string_view text) {
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        if (RowText(screen, row).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace noughts::window_test
