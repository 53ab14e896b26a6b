// SPDX-License-Identifier: GPL-2.0-or-later

// Started with standard input or output that is not a terminal, the program says so in one
// line on standard error and ends with status 1, writing nothing else.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/child_process.hpp"

namespace noughts::e2e {
namespace {

// Starts the game binary with standard input and output set up by each StreamCase, where at least
// one of the two is not a terminal, and checks how the process ended and what it wrote. RunProcess
// gathers the result, and the case's name becomes part of the test's name.
struct StreamCase {
    const char* name;
    Stream input;
    Stream output;
};

void PrintTo(const StreamCase& c, std::ostream* out) {
    *out << c.name;
}

class NotATerminalTest : public testing::TestWithParam<StreamCase> {};

TEST_P(NotATerminalTest, WritesOneLineOnStandardErrorAndEndsWithStatusOne) {
    ProcessOptions options;
    options.input = GetParam().input;
    options.output = GetParam().output;
    options.environment = {"TERM=xterm-256color", "SDL_AUDIODRIVER=dummy"};
    const ProcessResult result = RunProcess({NOUGHTS_BINARY}, options);
    // Fatal, unlike the checks after it: a program that had to be cut off did not end by itself,
    // so its status and output would prove nothing.
    ASSERT_FALSE(result.timedOut) << "the program waited instead of ending";
    EXPECT_EQ(result.signal, std::nullopt);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string& error = result.standardError;
    // One newline in all and a newline at the end make a single complete line; a size above 1
    // rules out a bare newline.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_GT(error.size(), 1U) << "an empty line";
    EXPECT_EQ(error.back(), '\n');
    EXPECT_EQ(result.standardOutput, "") << "nothing goes to standard output or its terminal";
}

INSTANTIATE_TEST_SUITE_P(
    Streams, NotATerminalTest,
    testing::Values(StreamCase{"InputFromNull", Stream::devNull, Stream::terminal},
                    StreamCase{"InputFromAPipe", Stream::pipe, Stream::terminal},
                    StreamCase{"OutputToAPipe", Stream::terminal, Stream::pipe},
                    StreamCase{"OutputToNull", Stream::terminal, Stream::devNull},
                    StreamCase{"NeitherATerminal", Stream::pipe, Stream::pipe}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::e2e
