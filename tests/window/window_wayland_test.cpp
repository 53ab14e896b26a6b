// SPDX-License-Identifier: GPL-2.0-or-later

// The window on Wayland: weston of the test's own, on an output at scale 2 (weston's X11
// back end on an Xvfb of the test's own, in a window that is the output), read back from the
// X server pixel for pixel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "console/window/console_font.hpp"
#include "tests/window/frame_compare.hpp"
#include "tests/window/game_replica.hpp"
#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

// A folder of the test's own for XDG_RUNTIME_DIR, where weston puts its socket; removed when
// the object goes.
class RuntimeFolder {
public:
    RuntimeFolder()
        : path_(::testing::TempDir() + "noughts-wayland-" + std::to_string(getpid())) {
        std::filesystem::create_directories(path_);
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ~RuntimeFolder() { std::filesystem::remove_all(path_); }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(WindowWayland, FullScreenOnAnOutputAtScale2TakesTheLargestWholeMultipleOfItsPixels) {
    // 2400 x 1400 pixels, 1200 x 700 points: three times the picture fits the pixels, where
    // counting points would give two. The screen is larger, so that the pointer can be put
    // off the output, where weston draws no cursor over the picture.
    const test::XvfbServer xvfb{2400, 1500};
    const RuntimeFolder runtime;
    const std::string socket = "noughts-test";
    test::ChildProcess::Options westonOptions;
    westonOptions.environment =
        test::EnvironmentWith({"DISPLAY=" + xvfb.Display(), "XDG_RUNTIME_DIR=" + runtime.Path()},
                              {"WAYLAND_DISPLAY"});
    westonOptions.output = test::Stream::file;
    westonOptions.error = test::Stream::file;
    westonOptions.outputFile = runtime.Path() + ".log";
    // The kiosk shell shows every window in full screen on the output.
    test::ChildProcess weston({NOUGHTS_WESTON, "--backend=x11-backend.so", "--use-pixman",
                               "--width=1200", "--height=700", "--scale=2",
                               "--shell=kiosk-shell.so", "--no-config", "--idle-time=0",
                               "--socket=" + socket},
                              westonOptions);
    const auto westonUp = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(runtime.Path() + "/" + socket)) {
        ASSERT_LT(std::chrono::steady_clock::now(), westonUp) << weston.Output();
        ASSERT_FALSE(weston.Ended()) << weston.Output();
        std::this_thread::sleep_for(20ms);
    }

    const timespec started = RealTimeNow();
    test::ChildProcess game = StartGame(
        {NOUGHTS_BINARY, "--window"},
        {"WAYLAND_DISPLAY=" + socket, "XDG_RUNTIME_DIR=" + runtime.Path(), "DISPLAY=",
         "SDL_VIDEODRIVER=wayland", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    const GameReplica replica(started, RealTimeNow());
    const Font8x16 font = LoadConsoleFont();
    // The title screen is the same for every seed.
    const std::vector<PixelFrame> frames = FramesOf(replica.Replay().front().screen, font);

    XClient x{xvfb.Display()};
    // Weston draws its cursor where the pointer last was on the output, at first in its
    // middle: the pointer goes to the output's bottom right corner, which is border at any
    // scale, and that corner is left out of the comparison.
    constexpr int cornerSide = 40;
    x.MovePointer(2400 - cornerSide + 10, 1400 - cornerSide + 10);
    // Weston's window, which shows the output.
    std::optional<XClient::Window> output;
    for (const XClient::Window window : x.TopLevelWindows()) {
        const auto geometry = x.GeometryOf(window);
        if (geometry && geometry->width == 2400 && geometry->height == 1400) {
            output = window;
        }
    }
    ASSERT_TRUE(output) << "no window of weston's output";
    const auto end = std::chrono::steady_clock::now() + 20s;
    std::optional<Capture> capture;
    for (;;) {
        capture = x.Grab(*output);
        for (int y = capture ? capture->height - cornerSide : 0; capture && y < capture->height;
             ++y) {
            for (int pixel = capture->width - cornerSide; pixel < capture->width; ++pixel) {
                capture->pixels[static_cast<std::size_t>(y * capture->width + pixel)] =
                    frames.front().borderRgb;
            }
        }
        for (const PixelFrame& frame : frames) {
            if (capture && Difference(*capture, frame).empty()) {
                return;
            }
        }
        if (std::chrono::steady_clock::now() >= end || game.Ended()) {
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(capture);
    const std::string path =
        ::testing::TempDir() + "noughts-wayland-" + std::to_string(getpid()) + ".ppm";
    WritePpm(*capture, path);
    ADD_FAILURE() << "the output never showed the title screen at three times its size; the "
                     "last capture ("
                  << path << ") differs at " << Difference(*capture, frames.front())
                  << "\nthe program wrote: " << game.Output() << "\nweston wrote: "
                  << weston.Output();
}

}  // namespace
}  // namespace noughts::window_test
