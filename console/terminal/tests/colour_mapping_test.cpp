// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/colour_mapping.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace noughts
