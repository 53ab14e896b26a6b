// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <termios.h>

namespace noughts {

// Owns the terminal for the run: takes it over on construction (raw input, no echo,
// non-blocking standard input, curses output on the alternate screen, standard error sent
// away from the screen) and gives it back exactly as it was in Restore, which every way out
// of the program reaches: the destructor, Exit, a termination signal, a fatal error. A crash
// signal restores from the signal handler instead. Restore is idempotent.
class TerminalSession {
public:
    // Throws std::runtime_error when standard input or output is not a terminal, or when
    // curses does not know it.
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    void Restore();

    // The locale encodes characters in UTF-8, so the terminal can take Unicode glyphs.
    bool Utf8() const { return utf8_; }

private:
    void RedirectStderr();
    void PrepareCrashRestore();

    termios savedModes_{};
    int savedInputFlags_ = 0;
    int savedStderr_ = -1;
    bool utf8_ = false;
    bool active_ = false;
};

}  // namespace noughts
