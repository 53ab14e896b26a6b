// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// Xlib's handling of errors while the window is on X11. Xlib's own handlers print a message of
// their own and end the process from inside whatever call noticed the error; these say it in
// the game's one line instead, or let pass what is no fault:
// - a broken connection to the X server ends the game with "noughts: the connection to the
//   display was lost" and status 1;
// - SDL wakes a waiting thread by sending a message to the window over a second connection of
//   its own; when the window goes meanwhile, the server answers that message with an error on
//   that connection, which Xlib reads as SDL closes it at the end, and which ended the game
//   with status 1. That error is ignored; every other one is Xlib's as before.
// Construct it before SDL's video starts, so that SDL, which puts back the handler it found
// when it goes, puts back these. Process-wide: one at a time.
class XlibErrors {
public:
    XlibErrors();
};

}  // namespace noughts
