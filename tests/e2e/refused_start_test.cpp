// SPDX-License-Identifier: GPL-2.0-or-later

// Started with standard input or output that is not a terminal (a file, a pipe, or no
// descriptor at all), or on a terminal that it does not know or that cannot place its cursor,
// the program says so in one line on standard error and ends with status 1, writing nothing
// else.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/child_process.hpp"

namespace noughts::e2e {
namespace {

using test::ProcessOptions;
using test::ProcessResult;
using test::Stream;

struct StartCase {
    const char* name;
    Stream input;
    Stream output;
    const char* term = "xterm-256color";
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class RefusedStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(RefusedStartTest, WritesOneLineOnStandardErrorAndEndsWithStatusOne) {
    ProcessOptions options;
    options.input = GetParam().input;
    options.output = GetParam().output;
    // No display either: with one, a start outside a terminal opens the window instead.
    options.environment =
        test::EnvironmentWith({std::string("TERM=") + GetParam().term, "SDL_AUDIODRIVER=dummy",
                               "DISPLAY=", "WAYLAND_DISPLAY="});
    const ProcessResult result = test::RunProcess({NOUGHTS_BINARY}, options);
    ASSERT_FALSE(result.timedOut) << "the program waited instead of ending";
    EXPECT_EQ(result.signal, std::nullopt);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string& error = result.standardError;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_GT(error.size(), 1U) << "an empty line";
    EXPECT_EQ(error.back(), '\n');
    EXPECT_EQ(result.standardOutput, "") << "nothing goes to standard output or its terminal";
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RefusedStartTest,
    testing::Values(StartCase{"InputFromNull", Stream::devNull, Stream::terminal},
                    StartCase{"InputFromAPipe", Stream::pipe, Stream::terminal},
                    StartCase{"InputClosed", Stream::closed, Stream::terminal},
                    StartCase{"OutputToAPipe", Stream::terminal, Stream::pipe},
                    StartCase{"OutputToNull", Stream::terminal, Stream::devNull},
                    StartCase{"OutputClosed", Stream::terminal, Stream::closed},
                    StartCase{"NeitherATerminal", Stream::pipe, Stream::pipe},
                    // No cursor addressing: the game would blank the screen and play blind.
                    StartCase{"DumbTerminal", Stream::terminal, Stream::terminal, "dumb"},
                    StartCase{"UnknownTerminal", Stream::terminal, Stream::terminal,
                              "no-such-terminal"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
