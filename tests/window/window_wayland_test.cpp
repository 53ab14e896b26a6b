// SPDX-License-Identifier: GPL-2.0-or-later

// The window on Wayland, on a weston of the test's own: on an output that shows it, at start,
// when the compositor goes away, and on a compositor that offers no seat.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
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
// pixel for pixel. Weston draws its cursor where it last saw the pointer on the output, or at
// the output's top left where it has not seen it yet: the pointer goes to the output's bottom
// right corner, and both corners, which are border at any scale, are left out of the
// comparison.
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
        x_.MovePointer(width_ - cornerSide + 10, height_ - cornerSide + 10);
    }

    WestonServer& Weston() { return weston_; }

    // Waits until the output shows one of `frames`, each time it changes; on failure records
    // the last capture and what `game` and weston wrote.
    bool Shows(const std::vector<PixelFrame>& frames, test::ChildProcess& game) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        std::optional<Capture> capture;
        do {
            capture = x_.Grab(output_);
            for (int y = 0; capture && y < cornerSide; ++y) {
                for (int x = 0; x < cornerSide; ++x) {
                    const auto at = [&capture](int column, int row) -> std::uint32_t& {
                        return capture
                            ->pixels[static_cast<std::size_t>(row * capture->width + column)];
                    };
                    at(x, y) = frames.front().borderRgb;
                    at(capture->width - 1 - x, capture->height - 1 - y) = frames.front().borderRgb;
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

// Where a window's contents stand on an output: the span, in the output's middle column and
// then in the contents' last row, of the pixels of the colour `edgeRgb` that the contents show
// along their top and bottom edges.
struct Contents {
    int top = 0;
    int bottom = 0;  // one past the last row
    int left = 0;
    int right = 0;  // one past the last column
};

std::optional<Contents> FindContents(const Capture& capture, std::uint32_t edgeRgb) {
    const int middle = capture.width / 2;
    Contents found;
    while (found.top < capture.height && capture.At(middle, found.top) != edgeRgb) {
        ++found.top;
    }
    found.bottom = capture.height;
    while (found.bottom > found.top && capture.At(middle, found.bottom - 1) != edgeRgb) {
        --found.bottom;
    }
    if (found.bottom == found.top) {
        return std::nullopt;
    }
    const int row = found.bottom - 1;
    while (capture.At(found.left, row) != edgeRgb) {
        ++found.left;
    }
    found.right = capture.width;
    while (capture.At(found.right - 1, row) != edgeRgb) {
        --found.right;
    }
    return found;
}

// The `width` x `height` pixels of `capture` whose bottom left corner is at (left, bottom - 1).
Capture Cut(const Capture& capture, int left, int bottom, int width, int height) {
    Capture part{width, height, {}};
    for (int y = bottom - height; y < bottom; ++y) {
        for (int x = left; x < left + width; ++x) {
            part.pixels.push_back(capture.At(x, y));
        }
    }
    return part;
}

TEST(WindowWayland, OnADesktopTheWindowHasDecorationsWhoseCloseButtonEndsTheProgram) {
    // Weston's desktop shell on a plain background, without its panel and its on-screen
    // keyboard. SDL draws the window's title bar and border through libdecor's plugin; without
    // one (libdecor says "No plugins found, falling back on no decorations") the window is its
    // contents alone, which are the picture at twice its size on this output.
    constexpr int outputWidth = 1600;
    constexpr int outputHeight = 1000;
    constexpr std::uint32_t backgroundRgb = 0x123456;
    constexpr int contentWidth = 2 * PixelFrame::width;
    constexpr int contentHeight = 2 * PixelFrame::height;
    constexpr int leastTitleBar = 20;
    // Room below the output for the pointer: weston follows it only once it has come into the
    // output from outside.
    const test::XvfbServer xvfb{outputWidth, outputHeight + 100};
    const std::string config =
        ::testing::TempDir() + "noughts-weston-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream file{config};
        file << "[shell]\npanel-position=none\nbackground-color=0xff123456\nlocking=false\n"
                "[input-method]\npath=/bin/true\n";
    }
    const WestonServer weston(
        {"--backend=x11-backend.so", "--use-pixman", "--width=" + std::to_string(outputWidth),
         "--height=" + std::to_string(outputHeight), "--config=" + config},
        {"DISPLAY=" + xvfb.Display()});
    XClient x{xvfb.Display()};
    std::optional<XClient::Window> output;
    for (const XClient::Window window : x.TopLevelWindows()) {
        const auto geometry = x.GeometryOf(window);
        if (geometry && geometry->width == outputWidth && geometry->height == outputHeight) {
            output = window;
        }
    }
    ASSERT_TRUE(output) << "no window of weston's output";
    x.WatchContents(*output);
    x.MovePointer(outputWidth / 2, outputHeight + 50);
    test::ChildProcess game = StartGame({NOUGHTS_BINARY, "--window"}, weston.ClientEnvironment());

    // The window is measured once it shows its contents whole: weston's desktop fades in
    // and its windows zoom in when they appear.
    const std::vector<PixelFrame> frames = TitleFrames();
    // The title screen's top and bottom rows of pixels are its background.
    const std::uint32_t edgeRgb = frames.front().At(PixelFrame::width / 2, 0) & 0xFFFFFF;
    const auto end = std::chrono::steady_clock::now() + 20s;
    std::optional<Capture> capture;
    std::optional<Contents> contents;
    const auto shown = [&] {
        capture = x.Grab(*output);
        contents = capture ? FindContents(*capture, edgeRgb) : std::nullopt;
        if (!contents || contents->right - contents->left != contentWidth ||
            contents->bottom - contents->top != contentHeight) {
            return false;
        }
        const Capture part =
            Cut(*capture, contents->left, contents->bottom, contentWidth, contentHeight);
        return std::ranges::any_of(
            frames, [&](const PixelFrame& frame) { return Difference(part, frame).empty(); });
    };
    bool whole = false;
    while (!(whole = shown()) && !game.Ended() &&
           x.WaitForChange(std::chrono::duration_cast<std::chrono::milliseconds>(
               end - std::chrono::steady_clock::now()))) {
    }
    std::remove(config.c_str());
    const std::string path =
        ::testing::TempDir() + "noughts-wayland-" + std::to_string(getpid()) + ".ppm";
    if (capture) {
        WritePpm(*capture, path);
    }
    ASSERT_TRUE(whole) << "the output never showed the window's contents whole (" << path << ")\n"
                       << game.Output();
    // The title bar, right above the contents, where the desktop's background would be.
    int titleBarRows = 0;
    while (titleBarRows < contents->top &&
           capture->At(outputWidth / 2, contents->top - 1 - titleBarRows) != backgroundRgb) {
        ++titleBarRows;
    }
    EXPECT_GE(titleBarRows, leastTitleBar)
        << "no title bar above the window's contents (" << path << ")";
    EXPECT_FALSE(game.Ended()) << game.Output();
    EXPECT_EQ(game.Output(), "");

    // The title bar's close button leaves the program as Esc between games does, and is not
    // taken for the loss of the compositor. libdecor's cairo plugin draws a title bar 24
    // pixels high (its shadow beyond it), with buttons 32 pixels wide, the close button last.
    const int buttonX = contents->right - 16;
    const int buttonY = contents->top - 12;
    const int clicked = test::RunToEnd(
        {NOUGHTS_XDOTOOL, "mousemove", std::to_string(buttonX - 4), std::to_string(buttonY),
         "mousemove", std::to_string(buttonX), std::to_string(buttonY), "click", "1"},
        test::EnvironmentWith({"DISPLAY=" + xvfb.Display()}));
    ASSERT_EQ(clicked, 0);
    const std::optional<int> status = game.WaitEnd(10s);
    ASSERT_TRUE(status) << "still running after a click on the close button at (" << buttonX << ", "
                        << buttonY << ")";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(game.Output(), "");
}

}  // namespace
}  // namespace noughts::window_test
