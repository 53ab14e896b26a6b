// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/command_line.hpp"

#include <getopt.h>

#include <algorithm>
#include <cassert>

namespace noughts {

namespace {

constexpr CommandLineOption programOptions[] = {
    {"window", 'w', "", "play in a window of its own, drawn pixel for pixel",
     [](CommandLine& options, std::string_view) { options.frontEnd = FrontEndRequest::window; }},
    {"terminal", 't', "", "play in the terminal",
     [](CommandLine& options, std::string_view) { options.frontEnd = FrontEndRequest::terminal; }},
    {"mute", 'm', "", "play without any sound: no tones and no beeps",
     [](CommandLine& options, std::string_view) { options.mute = true; }},
    {"help", 'h', "", "show this help and exit",
     [](CommandLine& options, std::string_view) {
         options.action = CommandLine::Action::showHelp;
     }},
    {"version", 'V', "", "show the version and the licence, and exit",
     [](CommandLine& options, std::string_view) {
         options.action = CommandLine::Action::showVersion;
     }},
};

// getopt_long answers a long option with its `val`: values above every character tell a long
// option from a short one, also in the errors, where getopt leaves the value in optopt.
constexpr int longOptionBase = 256;

std::string ShortOptions(std::span<const CommandLineOption> options) {
    // The leading colon makes getopt answer a missing argument with ':' and an unknown
    // option with '?', and keeps its own messages off standard error.
    std::string text = ":";
    for (const CommandLineOption& option : options) {
        assert(option.letter != 0 && option.letter != ':' && option.letter != '?');
        text += option.letter;
        if (!option.argument.empty()) {
            text += ':';
        }
    }
    return text;
}

std::size_t IndexOfLetter(std::span<const CommandLineOption> options, int letter) {
    const auto found = std::find_if(options.begin(), options.end(), [letter](const auto& option) {
        return option.letter == letter;
    });
    assert(found != options.end());
    return static_cast<std::size_t>(found - options.begin());
}

// An unknown long option, `text` as typed ("--bogus", "--bogus=1"): either it begins more
// than one option's name, or none.
CommandLineError UnknownLongOption(std::span<const CommandLineOption> options,
                                   std::string_view text) {
    const std::string_view typed = text.substr(2, text.find('=') - 2);
    std::string possibilities;
    int matches = 0;
    for (const CommandLineOption& option : options) {
        if (option.name.starts_with(typed)) {
            possibilities += " '--" + std::string(option.name) + "'";
            ++matches;
        }
    }
    if (matches > 1) {
        return {"option '--" + std::string(typed) +
                "' is ambiguous; possibilities:" + possibilities};
    }
    return {"unrecognized option '" + std::string(text) + "'"};
}

std::string Quoted(char letter) {
    return std::string("'") + letter + "'";
}

}  // namespace

std::span<const CommandLineOption> ProgramOptions() {
    return programOptions;
}

std::variant<CommandLine, CommandLineError> ParseCommandLine(
    const std::vector<std::string>& arguments, std::span<const CommandLineOption> options) {
    // getopt_long wants the program's name first and reorders the array it is given, so it
    // gets an array of its own.
    std::vector<std::string> words{"noughts"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    std::vector<std::string> names;
    for (const CommandLineOption& option : options) {
        names.emplace_back(option.name);
    }
    std::vector<option> longOptions;
    for (std::size_t i = 0; i < options.size(); ++i) {
        longOptions.push_back({names[i].c_str(),
                               options[i].argument.empty() ? no_argument : required_argument,
                               nullptr, longOptionBase + static_cast<int>(i)});
    }
    longOptions.push_back({});
    const std::string shortOptions = ShortOptions(options);

    // getopt keeps its place in globals. An optind of 0 makes glibc's getopt start afresh,
    // forgetting any parse before this one, including a half-read group of short options.
    optind = 0;
    opterr = 0;
    CommandLine result;
    for (;;) {
        const int answer =
            getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (answer == -1) {
            break;
        }
        if (answer == ':') {
            if (optopt >= longOptionBase) {
                const auto& option = options[static_cast<std::size_t>(optopt - longOptionBase)];
                return CommandLineError{"option '--" + std::string(option.name) +
                                        "' requires an argument"};
            }
            return CommandLineError{"option requires an argument -- " +
                                    Quoted(static_cast<char>(optopt))};
        }
        if (answer == '?') {
            if (optopt == 0) {
                return UnknownLongOption(options, argv[optind - 1]);
            }
            if (optopt >= longOptionBase) {
                const auto& option = options[static_cast<std::size_t>(optopt - longOptionBase)];
                return CommandLineError{"option '--" + std::string(option.name) +
                                        "' doesn't allow an argument"};
            }
            return CommandLineError{"invalid option -- " + Quoted(static_cast<char>(optopt))};
        }
        const std::size_t index = answer >= longOptionBase
                                      ? static_cast<std::size_t>(answer - longOptionBase)
                                      : IndexOfLetter(options, answer);
        options[index].apply(result, optarg != nullptr ? std::string_view(optarg) : "");
        if (result.action != CommandLine::Action::play) {
            return result;
        }
    }
    if (optind < argc) {
        return CommandLineError{"extra operand '" + std::string(argv[optind]) + "'"};
    }
    return result;
}

std::string UsageErrorText(const CommandLineError& error) {
    return "noughts: " + error.message + "\nTry 'noughts --help' for more information.\n";
}

}  // namespace noughts
