// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/colour_depth.hpp"

#include <array>
#include <charconv>

namespace noughts {

namespace {

// The suffixes by which terminfo names a terminal's variants of fewer colours than direct.
constexpr std::array<std::string_view, 4> fewerColourSuffixes = {"-color", "-16color", "-88color",
                                                                 "-256color"};

bool Set(const EnvironmentLookup& environment, std::string_view name) {
    const auto value = environment(name);
    return value.has_value() && !value->empty();
}

}  // namespace

ColourDepth DescribedColourDepth(int colours, bool rgb) {
    if (colours <= 0) {
        return ColourDepth::none;
    }
    if (colours >= 0x1000000 || rgb) {
        return ColourDepth::direct;
    }
    if (colours >= 256) {
        return ColourDepth::indexed256;
    }
    if (colours >= 16) {
        return ColourDepth::standard16;
    }
    return ColourDepth::standard8;
}

std::optional<ColourDepth> ClaimedColourDepth(const EnvironmentLookup& environment) {
    // The convention that terminals of 24-bit colour follow; other values (rxvt's
    // "rxvt-xpm", old GNOME Terminal's "gnome-terminal") say nothing about the depth.
    if (const auto colorTerm = environment("COLORTERM");
        colorTerm == "truecolor" || colorTerm == "24bit") {
        return ColourDepth::direct;
    }
    // Terminals on VTE: 24-bit colour from version 0.36 (3600) on, 256 colours before.
    if (const auto vte = environment("VTE_VERSION"); vte.has_value() && !vte->empty()) {
        int version = 0;
        std::from_chars(vte->data(), vte->data() + vte->size(), version);
        return version >= 3600 ? ColourDepth::direct : ColourDepth::indexed256;
    }
    if (Set(environment, "XTERM_VERSION") || Set(environment, "KONSOLE_VERSION")) {
        return ColourDepth::indexed256;
    }
    return std::nullopt;
}

std::vector<std::string> RicherTerminalNames(std::string_view term, ColourDepth claimed) {
    std::string_view base = term;
    for (const std::string_view suffix : fewerColourSuffixes) {
        if (base.ends_with(suffix)) {
            base.remove_suffix(suffix.size());
            break;
        }
    }
    std::vector<std::string> names;
    if (base.empty()) {
        return names;
    }
    if (claimed == ColourDepth::direct) {
        names.push_back(std::string{base} + "-direct");
    }
    if (claimed == ColourDepth::direct || claimed == ColourDepth::indexed256) {
        names.push_back(std::string{base} + "-256color");
    }
    return names;
}

const AnsiPalette& AnsiPaletteOf(std::string_view term) {
    // The Linux console starts with the PC's own colours.
    return term == "linux" || term.starts_with("linux-") ? vgaAnsiPalette : xtermAnsiPalette;
}

}  // namespace noughts
