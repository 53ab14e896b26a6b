// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/window_session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "console/headless/screen_text.hpp"
#include "console/textmode/frame_fit.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/window/console_font.hpp"
#include "tests/window/frame_compare.hpp"

namespace noughts::window_test {

namespace {

using namespace std::chrono_literals;

// Runs the game on an X server of its own and checks its window against a replica fed the same
// keys. Type and Drag send input through xdotool and record the expected keys in replica_, timed
// from steadyStart_. ExpectShown replays the replica, whose candidates may show different screens,
// and compares captures with their frames until one matches. The match narrows the candidates, so
// each check builds on those before it. HoldAndExpect tries several replicas, since the number of
// repeats is known only from the window.
std::vector<std::string> GameArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {NOUGHTS_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// Compares all cells, counted from 1, then the cursor and the border. ExpectShownOneOf uses it to
// merge candidates that look the same, so anything left out here would let two different screens
// pass as one.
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

// `settings` with `replacements` in place of the settings of the same names.
std::vector<std::string> Replaced(std::vector<std::string> settings,
                                  const std::vector<std::string>& replacements) {
    for (const std::string& replacement : replacements) {
        // The name keeps its '=', so that "DISPLAY=:5" replaces just the settings that start with
        // "DISPLAY=", and not "WAYLAND_DISPLAY=". A replacement must contain '=': without it npos
        // + 1 wraps to 0, the name is empty, and every setting matches.
        const std::string name = replacement.substr(0, replacement.find('=') + 1);
        std::erase_if(settings, [&name](const std::string& s) { return s.starts_with(name); });
        settings.push_back(replacement);
    }
    return settings;
}

}  // namespace

// The constructor reads this clock before the game starts and again once its window is there; the
// two times enclose the moment at which the game seeds its generator.
timespec RealTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Names the x11 driver, so that SDL does not pick Wayland on a desktop that offers it, and the
// dummy audio driver, so that no sound device is needed.
std::vector<std::string> GameEnvironment(const std::string& display) {
    return {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            // SDL opens libX11 and its extensions with dlopen and closes them at SDL_Quit, so
            // what they keep until the end shows as leaks of an unknown module, which no
            // suppression can name. The window's own code is checked for leaks by its unit
            // tests.
            "ASAN_OPTIONS=detect_leaks=0"};
}

test::ChildProcess StartGame(const std::vector<std::string>& argv,
                             const std::vector<std::string>& settings) {
    static std::atomic<int> gameCount{0};
    test::ChildProcess::Options options;
    options.environment = test::EnvironmentWith(settings);
    options.output = test::Stream::file;
    options.error = test::Stream::file;
    options.outputFile = testing::TempDir() + "noughts-window-test-" + std::to_string(getpid()) +
                         "-" + std::to_string(gameCount++) + ".out";
    // SIGKILL can be neither caught nor ignored, so it also ends a game that hangs while it waits
    // for its display.
    options.stopSignal = SIGKILL;
    return test::ChildProcess{argv, options};
}

// Pairs each character with the keysym name xdotool takes and the code the replica gets. Letters
// and digits are their own names, and the space is the one character translated: "1 x" gives "1",
// "space", "x".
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

std::vector<TypedKey> Answer(std::string_view text) {
    std::vector<TypedKey> keys = Characters(text);
    keys.push_back(Enter());
    return keys;
}

test::Board ReadBoard(const ScreenModel& screen) {
    // The result is dereferenced at once, so the screen passed in has to show a board.
    return *test::ReadBoard([&screen](int row, int column) {
        return std::optional<std::uint8_t>{screen.At(row, column).code};
    });
}

// The members build on one another: the client, the window manager and the game need the server's
// display name, and started_ has to be read before the game starts, or the seed could fall before
// the replica's time span.
WindowSession::WindowSession(const Options& options)
    : xvfb_(options.screenWidth, options.screenHeight),
      x_(xvfb_.Display()),
      windowManager_(options.windowManager
                         ? std::optional<StandInWindowManager>{std::in_place, xvfb_.Display(),
                                                               options.windowManagerDelay}
                         : std::nullopt),
      started_(RealTimeNow()),
      game_(StartGame(GameArguments(options.arguments),
                      Replaced(GameEnvironment(xvfb_.Display()), options.environment))),
      font_(LoadConsoleFont()) {
    const auto window = x_.WaitForWindowOf(game_.Pid(), 20s);
    if (!window) {
        throw std::runtime_error("no window appeared; the program wrote: " + game_.Output());
    }
    window_ = *window;
    x_.WatchContents(window_);
    // The game seeds its generator before its window appears.
    replica_.emplace(started_, RealTimeNow());
    // Type names no window to xdotool, so its keys go to whichever window has the focus.
    x_.Focus(window_);
}

void WindowSession::Type(const std::vector<TypedKey>& keys, std::chrono::milliseconds between) {
    std::vector<std::string> argv = {NOUGHTS_XDOTOOL, "key", "--delay",
                                     std::to_string(between.count())};
    // Read before xdotool starts, then moved on by `between` for each key: three keys from 2000 ms
    // with 50 ms between them are recorded at 2000, 2050 and 2100 ms.
    auto when = std::chrono::steady_clock::now() - steadyStart_;
    for (const TypedKey& key : keys) {
        argv.push_back(key.keysym);
        // A key without a code, such as the Euro sign, is typed in the window but not in the
        // replica: the console is expected to receive nothing for it.
        if (key.key) {
            replica_->Press(*key.key, FromNanoseconds(when));
        }
        when += between;
    }
    const int status = test::RunToEnd(argv, test::EnvironmentWith({"DISPLAY=" + xvfb_.Display()}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed: " << status;
}

void WindowSession::Drag(const std::vector<std::pair<int, int>>& cells,
                         const std::vector<Key>& typed) {
    const std::optional<Geometry> geometry = x_.GeometryOf(window_);
    ASSERT_TRUE(geometry);
    ASSERT_FALSE(cells.empty());
    const FrameFit fit = FitFrame(geometry->width, geometry->height);
    std::vector<std::string> argv = {NOUGHTS_XDOTOOL};
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto [row, column] = cells[i];
        // The middle of the cell, in window pixels. With cells 8 wide, a scale of 2 and a left
        // margin of 10, column 3 would give 10 + (2 * 8 + 4) * 2 = 50. Cells are not checked
        // against the screen, so a row below the last one can put the release outside the window.
        const int x =
            fit.left +
            ((column - 1) * PixelFrame::cellWidth + PixelFrame::cellWidth / 2) * fit.scale;
        const int y =
            fit.top + ((row - 1) * PixelFrame::cellHeight + PixelFrame::cellHeight / 2) * fit.scale;
        argv.insert(argv.end(), {"mousemove", "--window", std::to_string(window_),
                                 std::to_string(x), std::to_string(y)});
        // The button goes down at the first cell and up after the last, so the moves between are a
        // drag, and a single cell makes a plain click.
        if (i == 0) {
            argv.insert(argv.end(), {"mousedown", "1"});
        }
    }
    argv.insert(argv.end(), {"mouseup", "1"});
    const auto when = std::chrono::steady_clock::now() - steadyStart_;
    // `typed` is what the gesture should amount to as keys; when it is empty the replica stays as
    // it was, and the window must too.
    for (const Key key : typed) {
        replica_->Press(key, FromNanoseconds(when));
    }
    const int status = test::RunToEnd(argv, test::EnvironmentWith({"DISPLAY=" + xvfb_.Display()}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool failed: " << status;
}

std::optional<ScreenModel> WindowSession::ExpectShown(std::chrono::milliseconds limit) {
    const auto shown = ExpectShownOneOf({*replica_}, limit);
    if (!shown) {
        return std::nullopt;
    }
    // Keeps only the candidates that agree with the window. After a failure the replica is left
    // unchanged.
    replica_->Keep(shown->keep);
    return shown->screen;
}

// Does not press the key in the replica: how many presses a held key comes to is settled later, in
// HoldAndExpect.
void WindowSession::KeyDown(const std::string& keysym) {
    test::RunToEnd({NOUGHTS_XDOTOOL, "keydown", keysym},
                   test::EnvironmentWith({"DISPLAY=" + xvfb_.Display()}));
}

void WindowSession::KeyUp(const std::string& keysym) {
    test::RunToEnd({NOUGHTS_XDOTOOL, "keyup", keysym},
                   test::EnvironmentWith({"DISPLAY=" + xvfb_.Display()}));
}

std::optional<int> WindowSession::HoldAndExpect(const TypedKey& key,
                                                std::chrono::milliseconds duration) {
    const auto pressed = std::chrono::steady_clock::now() - steadyStart_;
    KeyDown(key.keysym);
    // How long a key is held is what the test is about: the X server repeats it meanwhile.
    std::this_thread::sleep_for(duration);
    KeyUp(key.keysym);
    // The X server repeats a held key at most 50 times a second.
    const int most = static_cast<int>(duration / 20ms) + 2;
    // One replica for each possible number of presses: 1200 ms gives 1200 / 20 + 2 = 62 of them,
    // all copied from the present state. The key must have a code, as it is dereferenced for each
    // press.
    std::vector<GameReplica> alternatives;
    for (int count = 1; count <= most; ++count) {
        GameReplica alternative = *replica_;
        for (int i = 0; i < count; ++i) {
            alternative.Press(*key.key, FromNanoseconds(pressed));
        }
        alternatives.push_back(std::move(alternative));
    }
    const auto shown = ExpectShownOneOf(alternatives, 20s);
    if (!shown) {
        return std::nullopt;
    }
    // The chosen replica takes over before Keep is called, because the flags are indexed by that
    // replica's candidates.
    replica_ = alternatives[shown->alternative];
    replica_->Keep(shown->keep);
    // Index 0 stands for one press, hence the 1 added. If several counts lead to the screen shown,
    // the smallest is returned.
    return static_cast<int>(shown->alternative) + 1;
}

std::optional<WindowSession::Shown> WindowSession::ExpectShownOneOf(
    const std::vector<GameReplica>& alternatives, std::chrono::milliseconds limit) {
    // Every screen that some alternative's candidate shows, once, with its frames.
    struct Expected {
        ScreenModel screen;
        std::vector<PixelFrame> frames;
    };
    // Candidates that look alike share an entry, so their frames are drawn once. Candidates
    // showing A, B, A give the two screens A and B, and the indices 0, 1, 0 in screenOf.
    std::vector<Expected> expected;
    // For each alternative, which expected screen each of its candidates shows.
    std::vector<std::vector<std::size_t>> screenOf;
    for (const GameReplica& alternative : alternatives) {
        std::vector<std::size_t>& of = screenOf.emplace_back();
        for (const GameReplica::Outcome& outcome : alternative.Replay()) {
            std::size_t s = 0;
            while (s < expected.size() && !SameScreen(expected[s].screen, outcome.screen)) {
                ++s;
            }
            if (s == expected.size()) {
                expected.push_back(Expected{outcome.screen, FramesOf(outcome.screen, font_)});
            }
            of.push_back(s);
        }
    }

    const auto end = std::chrono::steady_clock::now() + limit;
    std::optional<Capture> last;
    for (;;) {
        // Captures before the first wait, so a screen that is already there is found without any
        // further change. A failed capture skips the comparison and waits for the next change.
        last = x_.Grab(window_);
        for (std::size_t s = 0; last && s < expected.size(); ++s) {
            for (const PixelFrame& frame : expected[s].frames) {
                if (!Difference(*last, frame).empty()) {
                    continue;
                }
                // The first alternative with a candidate for this screen wins. With the indices 0,
                // 1, 0 and a match on screen 0, `keep` becomes true, false, true.
                for (std::size_t a = 0; a < alternatives.size(); ++a) {
                    std::vector<bool> keep(screenOf[a].size());
                    bool any = false;
                    for (std::size_t i = 0; i < keep.size(); ++i) {
                        keep[i] = screenOf[a][i] == s;
                        any = any || keep[i];
                    }
                    if (any) {
                        return Shown{expected[s].screen, a, keep};
                    }
                }
            }
        }
        if (!x_.WaitForChange(std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now()))) {
            break;
        }
    }
    std::string report = "the window never showed the replica's screen";
    if (!last) {
        report += "; it could not be read";
    } else if (!expected.empty()) {
        const std::string path =
            testing::TempDir() + "noughts-window-" + std::to_string(getpid()) + ".ppm";
        WritePpm(*last, path);
        // Measured against the first frame of the first expected screen only; where there are
        // several screens, another may be closer to the capture.
        report += "; the last capture (" + path + ") differs at " +
                  Difference(*last, expected[0].frames[0]);
    }
    // Records the failure without leaving the test; the empty result lets the caller stop with its
    // own ASSERT_TRUE.
    ADD_FAILURE() << report << "\nthe replica's screen (" << expected.size()
                  << " different screens):\n"
                  << (expected.empty() ? "" : ScreenText(expected[0].screen))
                  << "the program wrote: " << game_.Output();
    return std::nullopt;
}

std::optional<int> WindowSession::WaitExit(std::chrono::milliseconds limit) {
    return game_.WaitEnd(limit);
}

// Reads the first remaining candidate's status; it is empty when no candidate is left or that one
// has no exit status.
std::optional<int> WindowSession::ReplicaExitStatus() const {
    const auto outcomes = replica_->Replay();
    return outcomes.empty() ? std::nullopt : outcomes[0].exitStatus;
}

std::string ScreenText(const ScreenModel& screen) {
    std::string text;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        // The bar marks where each row ends, so that blanks there can be seen in a failure
        // message.
        text += RowText(screen, row) + "|\n";
    }
    return text;
}

// Searches row by row, so a text that runs on from one row to the next is not found.
bool Shows(const ScreenModel& screen, std::string_view text) {
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        if (RowText(screen, row).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace noughts::window_test
