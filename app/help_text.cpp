// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/help_text.hpp"

#include <algorithm>

namespace noughts {

namespace {

// "-m, --mute", "-s, --size=N": what stands before an option's help line.
std::string Synopsis(const CommandLineOption& option) {
    // The first literal is wrapped in a std::string so that each + joins text; a bare literal plus
    // a char would be pointer arithmetic.
    std::string text = std::string("-") + option.letter + ", --" + std::string(option.name);
    if (!option.argument.empty()) {
        text += "=" + std::string(option.argument);
    }
    return text;
}

}  // namespace

std::string HelpText(std::span<const CommandLineOption> options) {
    std::string text =
        "Usage: noughts [OPTION]...\n"
        "Noughts and crosses against the computer at three strengths, drawn like a PC\n"
        "colour text-mode program, with blinking marks and tones, in the terminal or in\n"
        "a window of its own.\n"
        "\n";
    // The first pass only measures the longest synopsis, so that the second can start every help
    // line in the same column. An empty table leaves the width at 0 and adds no lines.
    std::size_t width = 0;
    for (const CommandLineOption& option : options) {
        width = std::max(width, Synopsis(option).size());
    }
    for (const CommandLineOption& option : options) {
        const std::string synopsis = Synopsis(option);
        // Pads to the widest synopsis and three spaces more. With "-s, --size=N" (12 characters)
        // and "-m, --mute" (10) the width is 12, so 3 and 5 spaces follow them. The unsigned
        // subtraction can't wrap, since the width is the maximum over these same synopses.
        text += "  " + synopsis + std::string(width - synopsis.size() + 3, ' ') +
                std::string(option.help) + "\n";
    }
    text +=
        "\n"
        "Without --window or --terminal: the terminal when started in one, else the\n"
        "window when there is a display (WAYLAND_DISPLAY or DISPLAY). In the window,\n"
        "F11 or Alt+Enter switches to full screen and back.\n"
        "\n"
        "The rules and the keys are in the manual page: man 6 noughts\n";
    return text;
}

std::string VersionText(std::string_view version) {
    return "noughts " + std::string(version) +
           "\n"
           "Copyright (C) 2026 the noughts developers\n"
           "License GPLv2+: GNU GPL version 2 or later "
           "<https://www.gnu.org/licenses/old-licenses/gpl-2.0.html>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace noughts
