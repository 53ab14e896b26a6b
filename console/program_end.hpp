// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// How the program ends: with an exit status, or by a signal that the front end took in and
// that ends the process once everything is given back, so that the parent sees the true
// cause. Every way out of the game (Esc between games, 0 at the who-starts prompt, the break,
// the window's close button, a hang-up, a termination signal) ends in one of these, which
// StartProgram returns to `main`.
struct ProgramEnd {
    int status = 0;
    int signal = 0;  // the signal that ends the process, or 0

    static constexpr ProgramEnd WithStatus(int exitStatus) { return ProgramEnd{exitStatus, 0}; }
    static constexpr ProgramEnd BySignal(int signalNumber) { return ProgramEnd{0, signalNumber}; }
    friend constexpr bool operator==(const ProgramEnd&, const ProgramEnd&) = default;
};

}  // namespace noughts
