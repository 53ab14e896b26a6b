// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// When the connection to the X server breaks, Xlib prints a message of its own and ends the
// process from inside whatever call noticed it. This makes that end the game's own one line,
// "noughts: the connection to the display was lost", with status 1. Call once SDL's X11 video
// has loaded Xlib; does nothing where Xlib is not loaded.
void ReportLostDisplayInOneLine();

}  // namespace noughts
