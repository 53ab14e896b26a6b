// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/colour_mapping.hpp"

#include <array>
#include <cassert>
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

}  // namespace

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
