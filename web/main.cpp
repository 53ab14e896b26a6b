// SPDX-License-Identifier: GPL-2.0-or-later

// The game in a web page: the browser platform and the console, then the game.

#include <string>
#include <utility>
#include <variant>

#include "console/browser/browser_platform.hpp"
#include "console/browser/page.hpp"
#include "console/console.hpp"
#include "game/start_program.hpp"
#include "web/game_cues.hpp"

int main() {
    auto font = noughts::PageConsoleFont();
    if (const auto* error = std::get_if<std::string>(&font)) {
        noughts::page::Fail(*error);
        return 1;
    }
    noughts::BrowserPlatform platform{std::get<noughts::Font8x16>(std::move(font)),
                                      noughts::GameCues()};
    noughts::Console console{platform};
    const noughts::ProgramEnd end = noughts::StartProgram(console);
    platform.ShowEnd();
    return end.status;
}
