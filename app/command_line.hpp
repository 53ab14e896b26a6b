// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/front_end.hpp"

namespace noughts {

// What the command line asks for.
struct CommandLine {
    enum class Action { play, showHelp, showVersion };
    Action action = Action::play;
    // No tones and no beeps; the game keeps the timing that the tones give it.
    bool mute = false;
    // --window or --terminal, the last one given; neither lets the start decide.
    FrontEndRequest frontEnd = FrontEndRequest::either;
};

// One option of the program: one row of the table that the parser, the help text and the
// manual page follow.
struct CommandLineOption {
    std::string_view name;      // the long form, without its "--"
    char letter = 0;            // the short form, without its "-"
    std::string_view argument;  // the argument's name in the help text; empty when it takes none
    std::string_view help;      // one line for the help text
    // Records the option in `options`; `argument` is empty for an option that takes none.
    void (*apply)(CommandLine& options, std::string_view argument) = nullptr;
};

// The program's options, in the order the help text lists them.
std::span<const CommandLineOption> ProgramOptions();

// Why a command line was refused, worded as GNU getopt words it: "unrecognized option
// '--bogus'", "invalid option -- 'x'", "extra operand 'foo'".
struct CommandLineError {
    std::string message;
};

// Parses the arguments that follow the program's name, with GNU getopt_long's rules:
// options and operands in any order, "--" ends the options, a long option may be shortened
// to any unambiguous beginning, short options may be grouped. The first option that shows
// something (help, version) ends the parse, as in GNU programs, so that what follows it is
// not looked at. The program takes no operands.
std::variant<CommandLine, CommandLineError> ParseCommandLine(
    const std::vector<std::string>& arguments,
    std::span<const CommandLineOption> options = ProgramOptions());

// What goes to standard error for a refused command line: the reason and the hint to --help.
std::string UsageErrorText(const CommandLineError& error);

}  // namespace noughts
