// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/colour_mapping.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "console/textmode/palette.hpp"

namespace noughts {
namespace {

TEST(ColourMapping, DirectColourIsTheExactRgbOutsideThePaletteSlots) {
    EXPECT_EQ(MapPcColour(6, ColourDepth::direct).number, 0xAA5500);
    EXPECT_EQ(MapPcColour(11, ColourDepth::direct).number, 0x55FFFF);
    EXPECT_EQ(MapPcColour(15, ColourDepth::direct).number, 0xFFFFFF);
    // Values below 256 are palette indices to direct-colour terminals.
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_GE(MapPcColour(colour, ColourDepth::direct).number, 0x100) << colour;
    }
    EXPECT_EQ(MapPcColour(0, ColourDepth::direct).number, 0x000100);
    EXPECT_EQ(MapPcColour(1, ColourDepth::direct).number, 0x0001AA);
}

TEST(ColourMapping, Palette256UsesTheFixedEntriesOnly) {
    const int expected[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                              240, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(MapPcColour(colour, ColourDepth::indexed256).number, expected[colour]) << colour;
    }
}

TEST(ColourMapping, StandardColoursSwapRedAndBlue) {
    EXPECT_EQ(MapPcColour(1, ColourDepth::standard16), (TerminalColour{4, false}));
    EXPECT_EQ(MapPcColour(4, ColourDepth::standard16), (TerminalColour{1, false}));
    EXPECT_EQ(MapPcColour(6, ColourDepth::standard16), (TerminalColour{3, false}));
    EXPECT_EQ(MapPcColour(14, ColourDepth::standard16), (TerminalColour{11, false}));
    EXPECT_EQ(MapPcColour(11, ColourDepth::standard8), (TerminalColour{6, true}));
    EXPECT_EQ(MapPcColour(2, ColourDepth::standard8), (TerminalColour{2, false}));
}

// Every text colour on every background that the game's screens use, blank cells apart.
struct GamePair {
    int foreground;
    int background;
};
constexpr std::array<GamePair, 9> gamePairs = {{
    {10, 6},  // light green text on brown: the notices, the prompts, the typed answers
    {11, 6},  // light cyan crosses
    {14, 6},  // yellow noughts and strength prompt
    {13, 6},  // light magenta: an impossible move
    {15, 6},  // white scoreboard
    {5, 2},   // magenta on green: the prompt between games
    {4, 2},   // red on green: the player's banner
    {2, 4},   // green on red: the computer's banner
    {12, 4},  // light red on red: the draw's banner
}};

struct ShownTerminal {
    const char* name;
    ColourDepth depth;
    const AnsiPalette* palette;
};

void PrintTo(const ShownTerminal& terminal, std::ostream* out) {
    *out << terminal.name;
}

class ColourMappingContrast : public testing::TestWithParam<ShownTerminal> {};

TEST_P(ColourMappingContrast, EveryTextStandsOutAtLeastAsOnThePcUpToThreeToOne) {
    const ShownTerminal terminal = GetParam();
    for (const GamePair pair : gamePairs) {
        const TerminalPair mapped =
            MapPcPair(pair.foreground, pair.background, terminal.depth, *terminal.palette);
        const double shown =
            ContrastRatio(ShownRgb(mapped.foreground, terminal.depth, *terminal.palette),
                          ShownRgb(mapped.background, terminal.depth, *terminal.palette));
        const double onThePc =
            ContrastRatio(PaletteRgb(pair.foreground), PaletteRgb(pair.background));
        // The 256-colour palette's nearest entries may lose a little.
        const double allowance = terminal.depth == ColourDepth::indexed256 ? 0.9 : 1.0;
        EXPECT_GE(shown, std::min(onThePc, 3.0) * allowance)
            << "PC colour " << pair.foreground << " on " << pair.background << " shows "
            << mapped.foreground.number << (mapped.foreground.bold ? " bold" : "") << " on "
            << mapped.background.number;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourMappingContrast,
    testing::Values(ShownTerminal{"direct", ColourDepth::direct, &xtermAnsiPalette},
                    ShownTerminal{"palette256", ColourDepth::indexed256, &xtermAnsiPalette},
                    ShownTerminal{"xterm16", ColourDepth::standard16, &xtermAnsiPalette},
                    ShownTerminal{"xterm8", ColourDepth::standard8, &xtermAnsiPalette},
                    ShownTerminal{"linux16", ColourDepth::standard16, &vgaAnsiPalette},
                    ShownTerminal{"linux8", ColourDepth::standard8, &vgaAnsiPalette}),
    [](const testing::TestParamInfo<ShownTerminal>& shown) { return shown.param.name; });

TEST(ColourMapping, TheLinuxConsoleKeepsEveryColoursName) {
    for (const GamePair pair : gamePairs) {
        EXPECT_EQ(
            MapPcPair(pair.foreground, pair.background, ColourDepth::standard8, vgaAnsiPalette),
            (TerminalPair{MapPcColour(pair.foreground, ColourDepth::standard8),
                          MapPcColour(pair.background, ColourDepth::standard8)}))
            << pair.foreground << " on " << pair.background;
    }
}

TEST(ColourMapping, OnXtermsStandardColoursBrownIsRedAndNoTextNearlyMatchesItsBackground) {
    struct Case {
        int foreground;
        int background;
        ColourDepth depth;
        TerminalPair expected;
    };
    const Case cases[] = {
        // xterm's colour 3 is yellow; its red is the nearest to the PC's brown.
        {10, 6, ColourDepth::standard8, {{2, true}, {1, false}}},
        {14, 6, ColourDepth::standard8, {{3, true}, {1, false}}},
        {10, 6, ColourDepth::standard16, {{10, false}, {1, false}}},
        // The same brown on brown of the blank surround.
        {6, 6, ColourDepth::standard8, {{3, false}, {1, false}}},
        // Bright red on red is nearly red on red; the dark yellow is the nearest that is not.
        {12, 4, ColourDepth::standard8, {{3, false}, {1, false}}},
        {12, 4, ColourDepth::standard16, {{3, false}, {1, false}}},
        // Bright magenta on red: light grey.
        {13, 6, ColourDepth::standard8, {{7, false}, {1, false}}},
        // Text that stands out keeps its name.
        {5, 2, ColourDepth::standard8, {{5, false}, {2, false}}},
        {2, 4, ColourDepth::standard16, {{2, false}, {1, false}}},
        // Dark grey is a bright background on 16 colours, xterm's grey 8; white on it stands
        // out by 4.0:1, enough for text of a cell's size, and keeps its name.
        {15, 8, ColourDepth::standard16, {{15, false}, {8, false}}},
        // 8 colours have no bright backgrounds: the nearest dark one is black.
        {15, 8, ColourDepth::standard8, {{7, true}, {0, false}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MapPcPair(c.foreground, c.background, c.depth, xtermAnsiPalette), c.expected)
            << c.foreground << " on " << c.background;
    }
}

TEST(ColourMapping, ContrastRatioFollowsTheGuidelines) {
    EXPECT_DOUBLE_EQ(ContrastRatio(0x000000, 0xFFFFFF), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(0xFFFFFF, 0x000000), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio(0xAA5500, 0xAA5500), 1.0);
    // The two the issue measured in xterm: yellow and light green on its colour 3.
    EXPECT_NEAR(ContrastRatio(0xFFFF00, 0xCDCD00), 1.6, 0.05);
    EXPECT_NEAR(ContrastRatio(0x00FF00, 0xCDCD00), 1.2, 0.05);
    // White on xterm's grey 8: between the guidelines' 3:1 for large text and 4.5:1.
    EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x7F7F7F), 4.0, 0.05);
}

}  // namespace
}  // namespace noughts
