// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace noughts {
namespace {

using Action = CommandLine::Action;

// One row of the table below. `error` chooses what is checked: when it is null the parsed options
// are compared, otherwise only the message is. The defaults let a row stop after the last member
// it cares about.
struct ParseCase {
    const char* name;
    std::vector<std::string> arguments;
    // Either the options parsed...
    Action action = Action::play;
    bool mute = false;
    // ...or the refusal.
    const char* error = nullptr;
    // Stands after `error`, so a row that expects a certain front end has to spell out a nullptr
    // for the error first.
    FrontEndRequest frontEnd = FrontEndRequest::either;
};

// GoogleTest finds this overload through the argument's namespace and shows the row's name in its
// output instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << c.name;
}

// The names become parts of test names, so they must be unique and made of letters and digits. In
// the refusal rows `{}` merely fills the places of the action and the mute flag, which are not
// compared there. Order within a group matters: "-mh" records mute before help ends the parse, so
// mute is expected, while "-hm" stops at the h and leaves mute false. In "stray --help" getopt
// moves the operand behind the options, so help is reached before the operand could be refused.
const ParseCase programCases[] = {
    {"Nothing", {}, Action::play, false},
    {"Mute", {"--mute"}, Action::play, true},
    {"MuteShort", {"-m"}, Action::play, true},
    {"MuteShortened", {"--mu"}, Action::play, true},
    {"MuteTwice", {"--mute", "-m"}, Action::play, true},
    {"Window", {"--window"}, Action::play, false, nullptr, FrontEndRequest::window},
    {"WindowShort", {"-w"}, Action::play, false, nullptr, FrontEndRequest::window},
    {"WindowShortened", {"--win"}, Action::play, false, nullptr, FrontEndRequest::window},
    {"Terminal", {"--terminal"}, Action::play, false, nullptr, FrontEndRequest::terminal},
    {"TerminalShort", {"-t"}, Action::play, false, nullptr, FrontEndRequest::terminal},
    {"TheLastOfWindowAndTerminalCounts",
     {"--window", "--terminal"},
     Action::play,
     false,
     nullptr,
     FrontEndRequest::terminal},
    {"TheLastOfTerminalAndWindowCounts",
     {"-t", "-w"},
     Action::play,
     false,
     nullptr,
     FrontEndRequest::window},
    {"WindowAndMuteGrouped", {"-wm"}, Action::play, true, nullptr, FrontEndRequest::window},
    {"Help", {"--help"}, Action::showHelp},
    {"HelpShort", {"-h"}, Action::showHelp},
    {"Version", {"--version"}, Action::showVersion},
    {"VersionShort", {"-V"}, Action::showVersion},
    {"GroupedShortOptions", {"-mh"}, Action::showHelp, true},
    // The first option that shows something ends the parse, as in GNU programs.
    {"HelpBeforeAnUnknownOption", {"--help", "--bogus"}, Action::showHelp},
    {"VersionBeforeAnOperand", {"-V", "stray"}, Action::showVersion},
    {"HelpBeforeVersion", {"-h", "-V"}, Action::showHelp},
    {"HelpFirstInAGroup", {"-hm"}, Action::showHelp, false},
    {"HelpAfterAnOperand", {"stray", "--help"}, Action::showHelp},
    {"EndOfOptionsAlone", {"--"}, Action::play},
    {"UnknownLongOption", {"--bogus"}, {}, {}, "unrecognized option '--bogus'"},
    {"UnknownLongOptionWithAValue", {"--bogus=1"}, {}, {}, "unrecognized option '--bogus=1'"},
    {"UnknownOptionBeforeHelp", {"--bogus", "--help"}, {}, {}, "unrecognized option '--bogus'"},
    {"UnknownOptionAfterAnOperand", {"stray", "--bogus"}, {}, {}, "unrecognized option '--bogus'"},
    {"UnknownShortOption", {"-x"}, {}, {}, "invalid option -- 'x'"},
    {"UnknownShortOptionInAGroup", {"-mx"}, {}, {}, "invalid option -- 'x'"},
    {"ValueForAnOptionWithout",
     {"--help=yes"},
     {},
     {},
     "option '--help' doesn't allow an argument"},
    {"Operand", {"stray"}, {}, {}, "extra operand 'stray'"},
    {"OperandAfterAnOption", {"--mute", "stray"}, {}, {}, "extra operand 'stray'"},
    {"OperandBeforeAnOption", {"stray", "--mute"}, {}, {}, "extra operand 'stray'"},
    {"FirstOfTwoOperands", {"one", "two"}, {}, {}, "extra operand 'one'"},
    {"OptionAfterEndOfOptions", {"--", "--mute"}, {}, {}, "extra operand '--mute'"},
    {"Dash", {"-"}, {}, {}, "extra operand '-'"},
    {"EmptyArgument", {""}, {}, {}, "extra operand ''"},
};

// Shared by the parameterized test and the loop over the whole table. Each message carries the
// row's name, since in the loop the test's own name doesn't tell which row failed.
void ExpectParse(const ParseCase& c, const std::variant<CommandLine, CommandLineError>& parsed) {
    if (c.error != nullptr) {
        // A failed ASSERT returns from this function, so the std::get below is reached only when
        // the variant holds an error; otherwise it would throw.
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << c.name;
        EXPECT_EQ(std::get<CommandLineError>(parsed).message, c.error) << c.name;
        return;
    }
    // The streamed message is evaluated only when the assertion fails, and then the variant does
    // hold the error that std::get asks for.
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << c.name << ": " << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(std::get<CommandLine>(parsed).action, c.action) << c.name;
    EXPECT_EQ(std::get<CommandLine>(parsed).mute, c.mute) << c.name;
    EXPECT_EQ(std::get<CommandLine>(parsed).frontEnd, c.frontEnd) << c.name;
}

// Adds nothing to its base; it ties the parameter type to the suite name that TEST_P and the
// instantiation share.
class ProgramCommandLineTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ProgramCommandLineTest, Parses) {
    // Leaves out the second argument, so the program's own table is what gets tested.
    ExpectParse(GetParam(), ParseCommandLine(GetParam().arguments));
}

// The last argument names each test after its row, where GoogleTest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(Cases, ProgramCommandLineTest, testing::ValuesIn(programCases),
                         [](const auto& param) { return std::string(param.param.name); });

// getopt keeps its state in globals: every parse starts afresh, also after one that stopped
// in the middle of a group of short options or after an operand.
TEST(CommandLineTest, EachParseStartsAfresh) {
    // Within a round each row is parsed right after the one above it; the second round also puts
    // the first row after the last. So "-hm", which ends with its m unread, is followed by a row
    // that expects mute to be false.
    for (int round = 0; round < 2; ++round) {
        for (const ParseCase& c : programCases) {
            ExpectParse(c, ParseCommandLine(c.arguments));
        }
    }
}

// Options with arguments and names that begin alike, which the program's own table does not
// have yet: the parser is the same for every table.
std::optional<std::string> sizeArgument;

// `apply` is a plain function pointer, so these lambdas can't capture anything, and the size has
// to go out through the global above. "size" and "sound" share their first letter, which makes
// "--s" ambiguous while "--si" and "--so" are enough.
const CommandLineOption testOptions[] = {
    {"size", 's', "N", "the size",
     [](CommandLine&, std::string_view argument) { sizeArgument = std::string(argument); }},
    {"sound", 'o', "", "with sound", [](CommandLine&, std::string_view) {}},
    {"mute", 'm', "", "no sound",
     [](CommandLine& options, std::string_view) { options.mute = true; }},
};

struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;
    // Without a value the size option must not have been applied; that differs from an empty
    // string, which "--size=" is expected to give.
    std::optional<std::string> size;
    bool mute = false;
    const char* error = nullptr;
};

void PrintTo(const ArgumentCase& c, std::ostream* out) {
    *out << c.name;
}

class ArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, Parses) {
    const ArgumentCase& c = GetParam();
    // The global outlives a single test: without the reset, a "3" from an earlier row could show
    // up in a row that expects no size.
    sizeArgument.reset();
    const auto parsed = ParseCommandLine(c.arguments, testOptions);
    // A refused row ends here, so its size and mute values are not compared.
    if (c.error != nullptr) {
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed));
        EXPECT_EQ(std::get<CommandLineError>(parsed).message, c.error);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<CommandLineError>(parsed).message;
    EXPECT_EQ(sizeArgument, c.size);
    EXPECT_EQ(std::get<CommandLine>(parsed).mute, c.mute);
}

// A required argument takes the next word whatever it looks like, so "--size --mute" gives the
// size "--mute" and leaves mute false. In "-ms3" the m sets mute and the s takes the rest of the
// word, "3". For "--s=1" the message quotes just "--s", because the parser cuts the typed name at
// the equals sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTest,
    testing::Values(
        ArgumentCase{"LongWithEquals", {"--size=3"}, "3"},
        ArgumentCase{"LongThenWord", {"--size", "3"}, "3"},
        ArgumentCase{"LongThenWordThatLooksLikeAnOption", {"--size", "--mute"}, "--mute"},
        ArgumentCase{"LongShortened", {"--si=3"}, "3"}, ArgumentCase{"EmptyValue", {"--size="}, ""},
        ArgumentCase{"ShortJoined", {"-s3"}, "3"}, ArgumentCase{"ShortThenWord", {"-s", "3"}, "3"},
        ArgumentCase{"ShortAfterAGroup", {"-ms3"}, "3", true},
        ArgumentCase{"LastOneCounts", {"-s1", "--size=2"}, "2"},
        ArgumentCase{"LongMissing", {"--size"}, {}, false, "option '--size' requires an argument"},
        ArgumentCase{"ShortMissing", {"-s"}, {}, false, "option requires an argument -- 's'"},
        ArgumentCase{"Ambiguous",
                     {"--s"},
                     {},
                     false,
                     "option '--s' is ambiguous; possibilities: '--size' '--sound'"},
        ArgumentCase{"AmbiguousWithAValue",
                     {"--s=1"},
                     {},
                     false,
                     "option '--s' is ambiguous; possibilities: '--size' '--sound'"},
        ArgumentCase{"ShortenedEnough", {"--so", "-m"}, {}, true},
        ArgumentCase{"ValueForAnOptionWithout",
                     {"--sound=1"},
                     {},
                     false,
                     "option '--sound' doesn't allow an argument"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(CommandLineTest, UsageErrorNamesTheReasonAndPointsToHelp) {
    // Compares the whole text, so the program's prefix and both line ends count too.
    EXPECT_EQ(UsageErrorText(CommandLineError{"unrecognized option '--bogus'"}),
              "noughts: unrecognized option '--bogus'\n"
              "Try 'noughts --help' for more information.\n");
}

}  // namespace
}  // namespace noughts
