// SPDX-License-Identifier: GPL-2.0-or-later

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

#include "app/front_end.hpp"
#include "console/console.hpp"
#include "console/terminal/terminal_platform.hpp"
#include "console/window/window_platform.hpp"
#include "game/start_program.hpp"

namespace {

constexpr const char* usage = "usage: noughts [--window | --terminal | --help | --version]\n";

constexpr const char* help =
    "noughts: noughts and crosses against the computer, on a PC colour text screen.\n"
    "\n"
    "Choose the strength (1 Weak, 2 Medium, 3 Unbeatable) and who starts (1 you, 2 the\n"
    "computer, 0 leaves), then type a square's number, 1 to 9, and Enter. Three in a row\n"
    "wins. After a game: C another strength, 0 resets the score, Esc leaves, any other key\n"
    "plays again.\n"
    "\n"
    "  --window    play in a window of its own, the text screen drawn pixel for pixel\n"
    "              (F11 or Alt+Enter: full screen)\n"
    "  --terminal  play in the terminal, which needs at least 80 x 24\n"
    "\n"
    "Without either: the terminal when started in one, else the window when there is a\n"
    "display (WAYLAND_DISPLAY or DISPLAY). See noughts(6).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        std::fputs(help, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("noughts " NOUGHTS_VERSION "\n", stdout);
        return 0;
    }
    noughts::FrontEndRequest request = noughts::FrontEndRequest::either;
    if (argc == 2 && std::strcmp(argv[1], "--window") == 0) {
        request = noughts::FrontEndRequest::window;
    } else if (argc == 2 && std::strcmp(argv[1], "--terminal") == 0) {
        request = noughts::FrontEndRequest::terminal;
    } else if (argc > 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    const noughts::FrontEnd frontEnd = noughts::ChooseFrontEnd(
        request, isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1,
        noughts::DisplayThere(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")));

    try {
        std::unique_ptr<noughts::Platform> platform;
        if (frontEnd == noughts::FrontEnd::window) {
            platform = std::make_unique<noughts::WindowPlatform>();
        } else {
            platform = std::make_unique<noughts::TerminalPlatform>();
        }
        noughts::Console console{*platform};
        noughts::StartProgram(console);
    } catch (const std::exception& error) {
        // The platform's destructor has given the terminal back by now, standard error
        // included, so the message lands on the user's screen.
        std::fprintf(stderr, "noughts: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "noughts: unknown error\n");
        return 1;
    }
}
