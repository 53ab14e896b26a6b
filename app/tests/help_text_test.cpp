// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/help_text.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace noughts {
namespace {

// getline drops the line ends and reports no extra line after a final one. Empty lines in between
// are kept, and an empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// One option with an argument and one without give synopses of different lengths, so the padding
// has something to even out. Building the help text doesn't call `apply`, so empty functions will
// do.
const CommandLineOption testOptions[] = {
    {"size", 's', "N", "the size of it", [](CommandLine&, std::string_view) {}},
    {"mute", 'm', "", "no sound", [](CommandLine&, std::string_view) {}},
};

TEST(HelpTextTest, ListsEveryOptionInOneColumn) {
    const auto lines = Lines(HelpText(testOptions));
    // Has to stop the test here, since front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Usage: noughts [OPTION]...");
    // Matches a whole line, so the indent and the padding must be exact.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  -s, --size=N   the size of it"), lines.end())
        << HelpText(testOptions);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  -m, --mute     no sound"), lines.end())
        << HelpText(testOptions);
}

TEST(HelpTextTest, SaysWhatTheProgramIsAndWhereToReadMore) {
    const std::string text = HelpText();
    const auto lines = Lines(text);
    ASSERT_GE(lines.size(), 3U);
    EXPECT_EQ(lines[0], "Usage: noughts [OPTION]...");
    EXPECT_NE(lines[1].find("Noughts and crosses"), std::string::npos) << text;
    EXPECT_NE(text.find("man 6 noughts"), std::string::npos) << text;
}

TEST(HelpTextTest, FitsAnEightyColumnTerminal) {
    for (const std::string& line : Lines(HelpText())) {
        // size() counts bytes, which equal columns as long as the text is plain ASCII.
        EXPECT_LE(line.size(), 79U) << line;
    }
}

}  // namespace
}  // namespace noughts
