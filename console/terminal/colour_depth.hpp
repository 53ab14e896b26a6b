// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/colour_mapping.hpp"

namespace noughts {

// An environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The depth that a terminal description offers: its number of colours, and its RGB flag.
ColourDepth DescribedColourDepth(int colours, bool rgb);

// The depth that the terminal itself says it shows, through the variables it sets for the
// programs in it, whatever its TERM says: xterm sets XTERM_VERSION but TERM=xterm, which
// describes 8 colours, and has 256. Nothing when it says nothing.
std::optional<ColourDepth> ClaimedColourDepth(const EnvironmentLookup& environment);

// The terminal descriptions to try, best first, for a terminal that shows `claimed` while its
// TERM names `term`: the same terminal with more colours (xterm-256color for xterm).
std::vector<std::string> RicherTerminalNames(std::string_view term, ColourDepth claimed);

// How a terminal named `term` shows the 16 ANSI colours, where it has no more.
const AnsiPalette& AnsiPaletteOf(std::string_view term);

}  // namespace noughts
