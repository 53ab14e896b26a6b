// SPDX-License-Identifier: GPL-2.0-or-later

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.hpp"
#include "app/front_end.hpp"
#include "app/help_text.hpp"
#include "app/standard_output.hpp"
#include "console/console.hpp"
#include "console/native/signal_end.hpp"
#include "console/terminal/terminal_platform.hpp"
#include "console/window/window_platform.hpp"
#include "game/start_program.hpp"

namespace {

std::unique_ptr<noughts::Platform> OpenPlatform(const noughts::CommandLine& options) {
    const noughts::FrontEnd frontEnd = noughts::ChooseFrontEnd(
        options.frontEnd, isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1,
        noughts::DisplayThere(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")));
    const noughts::SoundOutput sound =
        options.mute ? noughts::SoundOutput::muted : noughts::SoundOutput::speaker;
    if (frontEnd == noughts::FrontEnd::window) {
        return std::make_unique<noughts::WindowPlatform>(sound);
    }
    return std::make_unique<noughts::TerminalPlatform>(sound);
}

// The game on the chosen front end. The platform gives everything back (the terminal, the
// window, the sound) before this returns, whichever way the program ended.
noughts::ProgramEnd Play(const noughts::CommandLine& options) {
    const std::unique_ptr<noughts::Platform> platform = OpenPlatform(options);
    noughts::Console console{*platform};
    return noughts::StartProgram(console);
}

}  // namespace

int main(int argc, char** argv) {
    // A program may be started with no arguments at all, not even its name.
    const std::vector<std::string> arguments =
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
    const auto parsed = noughts::ParseCommandLine(arguments);
    if (const auto* error = std::get_if<noughts::CommandLineError>(&parsed)) {
        std::fputs(noughts::UsageErrorText(*error).c_str(), stderr);
        return 2;
    }
    const noughts::CommandLine& options = std::get<noughts::CommandLine>(parsed);
    switch (options.action) {
        case noughts::CommandLine::Action::showHelp:
            return noughts::PrintAndCloseStandardOutput(noughts::HelpText());
        case noughts::CommandLine::Action::showVersion:
            return noughts::PrintAndCloseStandardOutput(noughts::VersionText(NOUGHTS_VERSION));
        case noughts::CommandLine::Action::play:
            break;
    }

    noughts::ProgramEnd end;
    try {
        end = Play(options);
    } catch (const std::exception& error) {
        // The platform's destructor has given the terminal back by now, standard error
        // included, so the message lands on the user's screen.
        std::fprintf(stderr, "noughts: %s\n", error.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "noughts: unknown error\n");
        return 1;
    }
    if (end.signal != 0) {
        noughts::EndBySignal(end.signal);
    }
    return end.status;
}
