// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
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

struct TerminalPair {
    TerminalColour foreground;
    TerminalColour background;
    friend constexpr bool operator==(TerminalPair, TerminalPair) = default;
};

// How a terminal with only the 16 ANSI colours shows them, 0xRRGGBB, ANSI order (red in
// bit 0). With 8 colours, a bold foreground shows as colour 8 higher.
using AnsiPalette = std::array<std::uint32_t, 16>;
// xterm's own defaults, which most terminals resemble: colour 3 is a bright dark yellow.
extern const AnsiPalette xtermAnsiPalette;
// The Linux console's: the PC's own colours, colour 3 brown.
extern const AnsiPalette vgaAnsiPalette;

// Direct colour gives the exact RGB value; the 256-colour palette gives the nearest of its
// fixed entries 16..255 (never 0..15, which the user's theme may have redefined, so that
// brown stays brown); 16 and 8 colours give the ANSI colour of the same name.
TerminalColour MapPcColour(int pcColour, ColourDepth depth);

// The colours for text in PC colour `foreground` on PC colour `background`. With 16 or 8
// colours, the names alone may not keep the text readable: xterm's colour 3 is a bright
// yellow where the PC's brown was dark, and its bright red is close to its red. So the
// background is the ANSI colour that `shown` makes nearest to the PC's, and the foreground
// keeps its name only while it stands out from that background at least as well as it did on
// the PC (up to 3:1); otherwise it is the nearest colour that does.
TerminalPair MapPcPair(int foreground, int background, ColourDepth depth, const AnsiPalette& shown);

// The colour that a terminal of `depth` (not monochrome) with ANSI colours `shown` shows for
// `colour`, as a foreground (`bold` counts) or a background.
std::uint32_t ShownRgb(TerminalColour colour, ColourDepth depth, const AnsiPalette& shown);

// The contrast ratio of two colours (1 to 21) as the Web Content Accessibility Guidelines
// define it, from their relative luminance.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// The nearest entry 16..255 of the xterm 256-colour palette to an RGB value.
int Nearest256(std::uint32_t rgb);

}  // namespace noughts
