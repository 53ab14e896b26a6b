// SPDX-License-Identifier: GPL-2.0-or-later

// The window on Wayland, on a weston of the test's own: on an output that shows it, at start,
// when the compositor goes away, and on a compositor that offers no seat.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "console/window/console_font.hpp"
#include "tests/window/frame_compare.hpp"
#include "tests/window/game_replica.hpp"
#include "tests/window/weston_server.hpp"
#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

// A weston whose kiosk shell shows every window in full screen on its one output, weston's
// X11 back end on an Xvfb of the test's own, in an X window that is the output, read back
// pixel for pixel. Weston draws its cursor where the pointer last was on the output: the
// pointer goes to the output's bottom right corner, which is border at any scale, and that
// corner is left out of the comparison.
class KioskOutput {
public:
    // An output of `width` x `height` points at `scale`.
    KioskOutput(int width, int height, int scale)
        : width_(width * scale),
          height_(height * scale),
          xvfb_(width * scale, height * scale),
          weston_({"--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(width),
                   "--height=" + std::to_string(height), "--scale=" + std::to_string(scale),
                   "--shell=kiosk-shell.so", "--no-config"},
                  {"DISPLAY=" + xvfb_.Display()}),
          x_(xvfb_.Display()) {
        for (const XClient::Window window : x_.TopLevelWindows()) {
            const auto geometry = x_.GeometryOf(window);
            if (geometry && geometry->width == width * scale &&
                geometry->height == height * scale) {
                output_ = window;
            }
        }
        if (output_ == 0) {
            throw std::runtime_error("no window of weston's output; weston wrote: " +
                                     weston_.Log());
        }
        x_.WatchContents(output_);
    }

    WestonServer& Weston() { return weston_; }

    // Waits until the output shows one of `frames`, each time it changes; on failure records
    // the last capture and what `game` and weston wrote.
    bool Shows(const std::vector<PixelFrame>& frames, test::ChildProcess& game) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        std::optional<Capture> capture;
        int moves = 0;
        do {
            // Weston may have taken no notice of an earlier move, made before it or the game's
            // surface was ready, and draws the cursor elsewhere: each move within the corner
            // is a new motion, which weston follows.
            x_.MovePointer(width_ - cornerSide + 10 + moves % 2, height_ - cornerSide + 10);
            ++moves;
            capture = x_.Grab(output_);
            for (int y = capture ? capture->height - cornerSide : 0; capture && y < capture->height;
                 ++y) {
                for (int x = capture->width - cornerSide; x < capture->width; ++x) {
                    capture->pixels[static_cast<std::size_t>(y * capture->width + x)] =
                        frames.front().borderRgb;
                }
            }
            for (const PixelFrame& frame : frames) {
                if (capture && Difference(*capture, frame).empty()) {
                    return true;
                }
            }
        } while (!game.Ended() &&
                 x_.WaitForChange(std::chrono::duration_cast<std::chrono::milliseconds>(
                     end - std::chrono::steady_clock::now())));
        if (!capture) {
            ADD_FAILURE() << "the output could not be read";
            return false;
        }
        const std::string path =
            ::testing::TempDir() + "noughts-wayland-" + std::to_string(getpid()) + ".ppm";
        WritePpm(*capture, path);
        ADD_FAILURE() << "the output never showed the screen; the last capture (" << path
                      << ") differs at " << Difference(*capture, frames.front())
                      << "\nthe program wrote: " << game.Output()
                      << "\nweston wrote: " << weston_.Log();
        return false;
    }

private:
    static constexpr int cornerSide = 40;

    int width_;  // of the output, in pixels
    int height_;
    test::XvfbServer xvfb_;
    WestonServer weston_;
    XClient x_;
    XClient::Window output_ = 0;
};

// The frames of the title screen, which is the same for every seed.
std::vector<PixelFrame> TitleFrames() {
    const timespec now = RealTimeNow();
    return FramesOf(GameReplica(now, now).Replay().front().screen, LoadConsoleFont());
}

TEST(WindowWayland, FullScreenOnAnOutputAtScale2TakesTheLargestWholeMultipleOfItsPixels) {
    // 2400 x 1400 pixels, 1200 x 700 points: three times the picture fits the pixels, where
    // counting points would give two. Weston's output has no border of its own, so the
    // comparison of the whole output with the picture at three times its size, centred, sees
    // the scale.
    KioskOutput output{1200, 700, 2};
    test::ChildProcess game =
        StartGame({NOUGHTS_BINARY, "--window"}, output.Weston().ClientEnvironment());
    EXPECT_TRUE(output.Shows(TitleFrames(), game));
}

TEST(WindowWayland, ACompositorGoneMidGameEndsTheProgramInOneLineWithStatus1) {
    // A compositor that ends as asked, and one that crashes.
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        KioskOutput output{1200, 700, 2};
        test::ChildProcess game =
            StartGame({NOUGHTS_BINARY, "--window"}, output.Weston().ClientEnvironment());
        ASSERT_TRUE(output.Shows(TitleFrames(), game));
        output.Weston().Process().Signal(signal);
        const std::optional<int> status = game.WaitEnd(10s);
        ASSERT_TRUE(status) << "the game still runs";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
        EXPECT_EQ(game.Output(), "noughts: the connection to the display was lost\n");
    }
}

TEST(WindowWayland, ACompositorWithoutASeatFailsInOneLineWithStatus1) {
    // Weston's headless back end offers no input seat at all.
    const WestonServer weston({"--backend=headless-backend.so", "--no-config"}, {});
    test::ChildProcess game = StartGame({NOUGHTS_BINARY, "--window"}, weston.ClientEnvironment());
    const std::optional<int> status = game.WaitEnd(20s);
    ASSERT_TRUE(status) << "the game still runs";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status << "\n"
                                                                 << game.Output();
    const std::string output = game.Output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    EXPECT_TRUE(output.starts_with("noughts: cannot open a window: the Wayland display at ") &&
                output.find(" offers no seat") != std::string::npos)
        << output;
}

}  // namespace
}  // namespace noughts::window_test
