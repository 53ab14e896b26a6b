// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

namespace noughts {

// What the terminal can show, from best to worst.
enum class ColourDepth : std::uint8_t {
    direct,      // 24-bit colour values
    indexed256,  // the xterm 256-colour palette
    standard16,  // the 8 ANSI colours and their bright forms
    standard8,   // the 8 ANSI colours; bright foregrounds through the bold attribute
    none,        // monochrome
};

// The colour number to hand to the terminal for a PC colour, and whether a foreground needs
// the bold attribute to look bright (only with 8 colours).
struct TerminalColour {
    int number = 0;
    bool bold = false;
    friend constexpr bool operator==(TerminalColour, TerminalColour) = default;
};

// Direct colour gives the exact RGB value; the 256-colour palette gives the nearest of its
// fixed entries 16..255 (never 0..15, which the user's theme may have redefined, so that
// brown stays brown); 16 and 8 colours give the ANSI colour of the same name.
TerminalColour MapPcColour(int pcColour, ColourDepth depth);

// The nearest entry 16..255 of the xterm 256-colour palette to an RGB value.
int Nearest256(std::uint32_t rgb);

}  // namespace noughts
