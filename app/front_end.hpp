// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

enum class FrontEnd { terminal, window };

// What the command line asked for: --terminal, --window, or neither.
enum class FrontEndRequest { either, terminal, window };

// Where this run plays. The one asked for; else the terminal when standard input and output
// are one, as when started from a shell; else the window when there is a display, as when
// started from the desktop's menu; else the terminal, whose start then fails with its reason.
FrontEnd ChooseFrontEnd(FrontEndRequest request, bool inTerminal, bool displayThere);

// Whether a desktop's display is there to open a window on: the values of WAYLAND_DISPLAY and
// DISPLAY, either of them set and not empty.
bool DisplayThere(const char* waylandDisplay, const char* display);

}  // namespace noughts
