// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <termios.h>

#include <memory>
#include <optional>

#include "console/terminal/curses_output.hpp"
#include "console/terminal/terminal_writer.hpp"

namespace noughts {

// Owns the terminal for the run: takes it over on construction (raw input without echo,
// curses output on the alternate screen, the mouse's reports where the terminal has a mouse,
// standard error sent away from the screen) and gives it back exactly as it was in Restore,
// which every way out of the program reaches: the destructor, Exit, a termination signal, a
// fatal error. A crash signal restores from the signal handler instead. Restore is idempotent.
// Release and TakeBack give the terminal back and take it again around a stop of job control.
//
// The flags of standard input and output, which the shell shares, are never changed:
// curses writes into memory, and Send hands its output to a writer of its own on a
// thread of its own.
class TerminalSession {
public:
    // Throws std::runtime_error when standard input or output is not a terminal, or when
    // curses does not know it, or when it cannot place its cursor. Nothing has been written
    // to the terminal then.
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Sends on what curses has written since the last call; never waits.
    void Send();
    // The terminal has taken everything sent. OutputFd turns readable again only when the
    // writer has written more.
    bool OutputTaken();
    // Readable once the writer has written something since OutputTaken.
    int OutputFd() const;

    // Gives the terminal back as Restore does, but keeps curses and the writer for TakeBack.
    // The caller stops once the terminal has taken the output (OutputTaken).
    void Release();
    // Takes the terminal again after a stop. With `afresh` (after Release) the modes to give
    // back are read again, since the user may have changed them meanwhile; without it (after
    // a stop that the program did not make itself) the program's modes are set again, the
    // ones to give back kept. The next frame must paint the whole screen, and sends the
    // screen's modes (alternate screen, cursor) again.
    void TakeBack(bool afresh);

    void Restore();

    // The locale encodes characters in UTF-8, so the terminal can take Unicode glyphs.
    bool Utf8() const { return utf8_; }

private:
    void SetProgramModes();
    void RedirectStderr();
    void PrepareCrashRestore();
    // Asks the terminal for its mouse reports, or for their end, where it has a mouse.
    void SendMouseReports(bool on);

    termios savedModes_{};
    int savedStderr_ = -1;
    bool utf8_ = false;
    bool active_ = false;
    bool released_ = false;
    bool mouse_ = false;
    std::optional<CursesOutput> cursesOutput_{};
    std::optional<TerminalWriter> writer_{};
};

}  // namespace noughts
