// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/colour_mapping.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <limits>

#include "console/textmode/palette.hpp"

namespace noughts {

namespace {

// The xterm palette: a 6 x 6 x 6 cube from 16 on, then 24 greys from 232 on.
constexpr std::array<int, 6> cubeLevels = {0, 95, 135, 175, 215, 255};

std::uint32_t Palette256Rgb(int index) {
    if (index >= 232) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return grey << 16 | grey << 8 | grey;
    }
    const int cube = index - 16;
    const auto red = static_cast<std::uint32_t>(cubeLevels[static_cast<std::size_t>(cube / 36)]);
    const auto green =
        static_cast<std::uint32_t>(cubeLevels[static_cast<std::size_t>(cube / 6 % 6)]);
    const auto blue = static_cast<std::uint32_t>(cubeLevels[static_cast<std::size_t>(cube % 6)]);
    return red << 16 | green << 8 | blue;
}

int DistanceSquared(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

// The PC numbers its colours with blue in bit 0 and red in bit 2; ANSI the other way round.
int PcToAnsi(int pcColour) {
    return (pcColour & 8) | (pcColour & 1) << 2 | (pcColour & 2) | (pcColour & 4) >> 2;
}

// Where the PC's own contrast was better, this is enough for text of the size of a cell: the
// guidelines' ratio for large text.
constexpr double enoughContrast = 3.0;

double RelativeLuminance(std::uint32_t rgb) {
    constexpr std::array<double, 3> weights = {0.2126, 0.7152, 0.0722};
    double luminance = 0.0;
    for (int channel = 0; channel < 3; ++channel) {
        const double value = static_cast<double>(rgb >> (16 - 8 * channel) & 0xFF) / 255.0;
        const double linear =
            value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        luminance += weights[static_cast<std::size_t>(channel)] * linear;
    }
    return luminance;
}

// The ANSI colour, among `count` from `first`, that `shown` makes nearest to `rgb`.
int NearestAnsi(std::uint32_t rgb, const AnsiPalette& shown, int first, int count) {
    int best = first;
    for (int number = first + 1; number < first + count; ++number) {
        if (DistanceSquared(rgb, shown[static_cast<std::size_t>(number)]) <
            DistanceSquared(rgb, shown[static_cast<std::size_t>(best)])) {
            best = number;
        }
    }
    return best;
}

// The foregrounds a terminal of 16 or 8 colours can show: with 8, the bright ones are bold.
TerminalColour AnsiForeground(int number, ColourDepth depth) {
    if (depth == ColourDepth::standard8) {
        return {number & 7, number >= 8};
    }
    return {number, false};
}

TerminalPair MapAnsiPair(int foreground, int background, ColourDepth depth,
                         const AnsiPalette& shown) {
    // Backgrounds keep to the dark colours or the bright ones as the PC's did; 8 colours have
    // no bright backgrounds at all.
    const bool brightBackground = depth == ColourDepth::standard16 && background >= 8;
    const int backgroundNumber =
        NearestAnsi(PaletteRgb(background), shown, brightBackground ? 8 : 0, 8);
    const std::uint32_t backgroundRgb = shown[static_cast<std::size_t>(backgroundNumber)];
    const double wanted =
        std::min(ContrastRatio(PaletteRgb(foreground), PaletteRgb(background)), enoughContrast);
    const auto readable = [&](int number) {
        return ContrastRatio(shown[static_cast<std::size_t>(number)], backgroundRgb) >= wanted;
    };
    int foregroundNumber = PcToAnsi(foreground);
    if (!readable(foregroundNumber)) {
        // Black or white stands out from any background by more than 4.5:1, so one is found.
        const auto distance = [&](int number) {
            return DistanceSquared(PaletteRgb(foreground), shown[static_cast<std::size_t>(number)]);
        };
        int best = -1;
        for (int number = 0; number < 16; ++number) {
            if (readable(number) && (best < 0 || distance(number) < distance(best))) {
                best = number;
            }
        }
        assert(best >= 0);
        foregroundNumber = best;
    }
    return {AnsiForeground(foregroundNumber, depth), {backgroundNumber, false}};
}

}  // namespace

const AnsiPalette xtermAnsiPalette = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

const AnsiPalette vgaAnsiPalette = [] {
    AnsiPalette palette{};
    for (int pc = 0; pc < 16; ++pc) {
        palette[static_cast<std::size_t>(PcToAnsi(pc))] = PaletteRgb(pc);
    }
    return palette;
}();

double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double lighter = std::max(RelativeLuminance(a), RelativeLuminance(b));
    const double darker = std::min(RelativeLuminance(a), RelativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

std::uint32_t ShownRgb(TerminalColour colour, ColourDepth depth, const AnsiPalette& shown) {
    assert(depth != ColourDepth::none);
    switch (depth) {
        case ColourDepth::direct:
            return static_cast<std::uint32_t>(colour.number) & 0xFFFFFF;
        case ColourDepth::indexed256:
            return colour.number < 16 ? shown[static_cast<std::size_t>(colour.number)]
                                      : Palette256Rgb(colour.number);
        case ColourDepth::standard16:
        case ColourDepth::standard8:
            return shown[static_cast<std::size_t>(colour.number + (colour.bold ? 8 : 0))];
        case ColourDepth::none:
            break;
    }
    return 0;
}

TerminalPair MapPcPair(int foreground, int background, ColourDepth depth,
                       const AnsiPalette& shown) {
    assert(foreground >= 0 && foreground < 16 && background >= 0 && background < 16);
    if (depth == ColourDepth::standard16 || depth == ColourDepth::standard8) {
        return MapAnsiPair(foreground, background, depth, shown);
    }
    return {MapPcColour(foreground, depth), MapPcColour(background, depth)};
}

int Nearest256(std::uint32_t rgb) {
    int best = 16;
    int bestDistance = std::numeric_limits<int>::max();
    for (int index = 16; index < 256; ++index) {
        const int distance = DistanceSquared(rgb, Palette256Rgb(index));
        if (distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    }
    return best;
}

TerminalColour MapPcColour(int pcColour, ColourDepth depth) {
    assert(pcColour >= 0 && pcColour < 16);
    switch (depth) {
        case ColourDepth::direct: {
            // Direct-colour terminal descriptions send values below 256 as palette indices
            // (xterm-direct below 8, xterm-direct256 below 256). Black and blue would land
            // there; one step of green, invisible to the eye, keeps them true colours.
            const std::uint32_t rgb = PaletteRgb(pcColour);
            return {static_cast<int>(rgb < 0x100 ? rgb | 0x100 : rgb), false};
        }
        case ColourDepth::indexed256:
            return {Nearest256(PaletteRgb(pcColour)), false};
        case ColourDepth::standard16:
            return {PcToAnsi(pcColour), false};
        case ColourDepth::standard8:
            return {PcToAnsi(pcColour) & 7, (pcColour & 8) != 0};
        case ColourDepth::none:
            return {0, (pcColour & 8) != 0};
    }
    return {};
}

}  // namespace noughts
