// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/colour_depth.hpp"

#include <gtest/gtest.h>

#include <map>

namespace noughts {
namespace {

// Checks how a terminal's colour depth is found: from the variables that terminals set in the
// environment, from the colour count of the terminal's description, and through the names of
// richer descriptions to try for a wanted depth. It also checks which ANSI palette goes with a
// terminal name. EnvironmentOf turns a map into the lookup that ClaimedColourDepth takes, so these
// cases do not depend on the environment the tests run in.
EnvironmentLookup EnvironmentOf(std::map<std::string, std::string> variables) {
    // The lambda owns the map, so the lookup stays valid after the parameter is gone.
    return [variables = std::move(variables)](std::string_view name) {
        const auto found = variables.find(std::string{name});
        return found == variables.end() ? std::nullopt : std::optional<std::string>{found->second};
    };
}

TEST(ColourDepth, TheTerminalsOwnVariablesTellItsDepth) {
    struct Case {
        std::map<std::string, std::string> environment;
        // No value means that the variables claim nothing, which is not the same as a claim of few
        // colours.
        std::optional<ColourDepth> expected;
    };
    // In the last row truecolor wins over the 256 colours that XTERM_VERSION alone would give.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{"XTERM_VERSION", "XTerm(379)"}}, ColourDepth::indexed256},
        {{{"XTERM_VERSION", ""}}, std::nullopt},
        {{{"COLORTERM", "truecolor"}}, ColourDepth::direct},
        {{{"COLORTERM", "24bit"}}, ColourDepth::direct},
        {{{"COLORTERM", "rxvt-xpm"}}, std::nullopt},
        {{{"VTE_VERSION", "7006"}}, ColourDepth::direct},
        {{{"VTE_VERSION", "3405"}}, ColourDepth::indexed256},
        // 24-bit colour came with VTE 0.36, version 3600.
        {{{"VTE_VERSION", "3599"}}, ColourDepth::indexed256},
        {{{"VTE_VERSION", "3600"}}, ColourDepth::direct},
        {{{"VTE_VERSION", "3601"}}, ColourDepth::direct},
        {{{"KONSOLE_VERSION", "221202"}}, ColourDepth::indexed256},
        {{{"COLORTERM", "truecolor"}, {"XTERM_VERSION", "XTerm(379)"}}, ColourDepth::direct},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClaimedColourDepth(EnvironmentOf(c.environment)), c.expected)
            << testing::PrintToString(c.environment);
    }
}

TEST(ColourDepth, RicherDescriptionsOfTheSameTerminal) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(RicherTerminalNames("xterm", ColourDepth::indexed256), Names{"xterm-256color"});
    // The order matters: the richest description comes first, the 256-colour one is the fallback.
    EXPECT_EQ(RicherTerminalNames("xterm", ColourDepth::direct),
              (Names{"xterm-direct", "xterm-256color"}));
    EXPECT_EQ(RicherTerminalNames("xterm-color", ColourDepth::indexed256), Names{"xterm-256color"});
    // GNOME Terminal: TERM=xterm-256color, COLORTERM=truecolor.
    EXPECT_EQ(RicherTerminalNames("xterm-256color", ColourDepth::direct),
              (Names{"xterm-direct", "xterm-256color"}));
    EXPECT_EQ(RicherTerminalNames("rxvt-unicode-88color", ColourDepth::indexed256),
              Names{"rxvt-unicode-256color"});
    EXPECT_EQ(RicherTerminalNames("xterm", ColourDepth::standard16), Names{});
    EXPECT_EQ(RicherTerminalNames("", ColourDepth::direct), Names{});
}

TEST(ColourDepth, DescribedDepthFromTheColourCount) {
    EXPECT_EQ(DescribedColourDepth(-1, false), ColourDepth::none);
    EXPECT_EQ(DescribedColourDepth(8, false), ColourDepth::standard8);
    EXPECT_EQ(DescribedColourDepth(16, false), ColourDepth::standard16);
    // A count between two depths goes down to the lower one: 88 is above 16 but short of 256.
    EXPECT_EQ(DescribedColourDepth(88, false), ColourDepth::standard16);
    EXPECT_EQ(DescribedColourDepth(256, false), ColourDepth::indexed256);
    // The flag alone lifts 256 colours to direct; below, 0x1000000 (2 to the power 24) colours
    // need no flag.
    EXPECT_EQ(DescribedColourDepth(256, true), ColourDepth::direct);
    EXPECT_EQ(DescribedColourDepth(0x1000000, false), ColourDepth::direct);
}

// Comparing addresses shows which palette object was chosen. The name must be "linux" itself or go
// on with a hyphen, so "linuxish" gets xterm's palette.
TEST(ColourDepth, OnlyTheLinuxConsoleShowsThePcsBrown) {
    EXPECT_EQ(&AnsiPaletteOf("linux"), &vgaAnsiPalette);
    EXPECT_EQ(&AnsiPaletteOf("linux-16color"), &vgaAnsiPalette);
    EXPECT_EQ(&AnsiPaletteOf("xterm"), &xtermAnsiPalette);
    EXPECT_EQ(&AnsiPaletteOf("linuxish"), &xtermAnsiPalette);
}

}  // namespace
}  // namespace noughts
