// SPDX-License-Identifier: GPL-2.0-or-later

// The game in a web page: the browser platform and the console, then the game.

#include "console/browser/browser_platform.hpp"
#include "console/console.hpp"
#include "game/start_program.hpp"

int main() {
    noughts::BrowserPlatform platform;
    noughts::Console console{platform};
    noughts::StartProgram(console);
}
