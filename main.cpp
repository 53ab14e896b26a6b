// SPDX-License-Identifier: GPL-2.0-or-later

#include <cstdio>
#include <cstring>
#include <exception>

#include "console/console.hpp"
#include "console/terminal/terminal_platform.hpp"
#include "game/start_program.hpp"

namespace {

constexpr const char* usage = "usage: noughts [--help | --version]\n";

constexpr const char* help =
    "noughts: noughts and crosses against the computer, on a PC colour text screen.\n"
    "\n"
    "Choose the strength (1 Weak, 2 Medium, 3 Unbeatable) and who starts (1 you, 2 the\n"
    "computer, 0 leaves), then type a square's number, 1 to 9, and Enter. Three in a row\n"
    "wins. After a game: C another strength, 0 resets the score, Esc leaves, any other key\n"
    "plays again. Needs a terminal of at least 80 x 24. See noughts(6).\n";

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
    if (argc > 1) {
        std::fputs(usage, stderr);
        return 2;
    }

    try {
        noughts::TerminalPlatform platform;
        noughts::Console console{platform};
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
