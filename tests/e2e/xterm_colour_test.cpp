// SPDX-License-Identifier: GPL-2.0-or-later

// The game in Debian's own xterm, which sets TERM=xterm (a description of 8 colours) and shows
// 256: the pixels of its window must show the PC's brown and text that stands out from it.

// GoogleTest first: Xlib defines macros (None) that its names would clash with.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/terminal/colour_mapping.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/x_window.hpp"
#include "tests/support/xvfb_server.hpp"
#include "tests/window/x_client.hpp"

namespace noughts {
namespace {

using namespace std::chrono_literals;

constexpr int columns = 80;
constexpr int rows = 25;

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    friend bool operator==(const Capture&, const Capture&) = default;
};

std::optional<Capture> Grab(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    Capture capture{attributes.width, attributes.height, test::RgbPixels(*image)};
    XDestroyImage(image);
    return capture;
}

// The colours of a rectangle of the capture, with how many pixels show each.
std::map<std::uint32_t, int> ColourCounts(const Capture& capture, int left, int top, int width,
                                          int height) {
    std::map<std::uint32_t, int> counts;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            ++counts[capture.pixels[static_cast<std::size_t>(y * capture.width + x)]];
        }
    }
    return counts;
}

std::uint32_t MostCommon(const std::map<std::uint32_t, int>& counts) {
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

// The cells of an 80 x 25 capture that show something on their background.
int TextCells(const Capture& capture) {
    const int cellWidth = capture.width / columns;
    const int cellHeight = capture.height / rows;
    int cells = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            cells +=
                ColourCounts(capture, column * cellWidth, row * cellHeight, cellWidth, cellHeight)
                            .size() > 1
                    ? 1
                    : 0;
        }
    }
    return cells;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

struct XtermCase {
    const char* name;
    // How the game is started in the xterm.
    std::vector<std::string> launcher;
    // The colour that xterm shows for the PC's brown.
    std::uint32_t brownRgb;
};

void PrintTo(const XtermCase& c, std::ostream* out) {
    *out << c.name;
}

class XtermColours : public testing::TestWithParam<XtermCase> {};

TEST_P(XtermColours, TheTitleShowsOnBrownAndEveryTextStandsOutFromItsBackground) {
    const XtermCase& param = GetParam();
    test::XvfbServer server(1024, 768);
    Display* display = test::OpenDisplay(server.Display());
    const std::string name = testing::TempDir() + "xterm-colour-" + param.name;
    // The game's own error output, kept when the test fails.
    const std::string gameErrors = name + "-game.log";

    std::vector<std::string> command = {"xterm", "-tn", "xterm",     "-fn",   "fixed",
                                        "-b",    "0",   "-geometry", "80x25", "-e"};
    command.insert(command.end(), param.launcher.begin(), param.launcher.end());
    command.insert(command.end(), {"sh", "-c", "exec \"$@\" 2>\"$0\"", gameErrors});
    command.emplace_back(NOUGHTS_BINARY);
    test::ChildProcess::Options options;
    // Nothing of the terminal that the tests run in: the xterm alone says what it shows.
    options.environment = test::EnvironmentWith(
        {"DISPLAY=" + server.Display(), "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SDL_AUDIODRIVER=dummy"},
        {"TERM", "COLORTERM", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "TMUX"});
    options.output = test::Stream::file;
    options.error = test::Stream::file;
    options.outputFile = name + "-xterm.log";
    test::ChildProcess xterm(command, options);
    const auto said = [&] {
        return "; xterm said: " + xterm.Output() + "; the game said: " + ReadText(gameErrors);
    };

    window_test::XClient x(server.Display());
    const auto window = x.WaitForWindowOf(xterm.Pid(), 20s);
    ASSERT_TRUE(window) << "no xterm window" << said();

    // The title is drawn once; each change of the window's pixels is looked at, until it is
    // no longer xterm's own white and shows the title's many cells of text.
    x.WatchContents(*window);
    std::optional<Capture> shown;
    const auto titleShown = [&] {
        const auto grabbed = Grab(display, *window);
        if (!grabbed || grabbed->pixels.empty() || grabbed->width % columns != 0 ||
            grabbed->height % rows != 0 ||
            MostCommon(ColourCounts(*grabbed, 0, 0, grabbed->width, grabbed->height)) == 0xFFFFFF ||
            TextCells(*grabbed) <= 200) {
            return false;
        }
        shown = grabbed;
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!titleShown()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !x.WaitForChange(left)) {
            break;
        }
    }
    ASSERT_TRUE(shown) << "the title was not shown" << said();
    ASSERT_EQ(shown->width % columns, 0) << shown->width;
    ASSERT_EQ(shown->height % rows, 0) << shown->height;
    const int cellWidth = shown->width / columns;
    const int cellHeight = shown->height / rows;

    EXPECT_EQ(Hex(MostCommon(ColourCounts(*shown, 0, 0, shown->width, shown->height))),
              Hex(param.brownRgb));
    int textCells = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto counts =
                ColourCounts(*shown, column * cellWidth, row * cellHeight, cellWidth, cellHeight);
            const std::uint32_t background = MostCommon(counts);
            counts.erase(background);
            if (counts.empty()) {
                continue;
            }
            ++textCells;
            const std::uint32_t text = MostCommon(counts);
            // The title's lowest contrast on the PC is light green on brown, nearly 4:1.
            EXPECT_GE(ContrastRatio(text, background), 3.0)
                << "row " << row + 1 << " column " << column + 1 << ": " << Hex(text) << " on "
                << Hex(background);
        }
    }
    // The title's lines, the noughts and crosses, the notices and the prompt.
    EXPECT_GT(textCells, 200) << said();
    XCloseDisplay(display);
    if (!HasFailure()) {
        std::filesystem::remove(gameErrors);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Xterm, XtermColours,
    testing::Values(
        // xterm tells its 256 colours through XTERM_VERSION: the palette's brown.
        XtermCase{"AsItStarts", {}, 0xAF5F00},
        // Without it, only TERM's 8 colours are known: xterm's red stands in for brown.
        XtermCase{"WithEightColoursOnly", {"env", "-u", "XTERM_VERSION"}, 0xCD0000}),
    [](const testing::TestParamInfo<XtermCase>& shownCase) { return shownCase.param.name; });

}  // namespace
}  // namespace noughts
