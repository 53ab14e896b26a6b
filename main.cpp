#include <cstdio>
#include <exception>

#include "console/console.hpp"
#include "console/terminal/terminal_platform.hpp"
#include "game/start_program.hpp"

int main() {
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
