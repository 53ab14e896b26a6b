// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <termios.h>

#include <cstddef>

namespace noughts {

// The process's signal handling while the terminal is in use; it owns every signal the game
// relies on, so that no handler of curses or SDL is left to decide. Termination signals
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT), the stop and continue of job control (SIGTSTP,
// SIGCONT) and SIGWINCH only note the signal and wake the game's loop through a self-pipe;
// the loop does the work. Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) cannot
// wait for the loop: their handler restores the terminal once, with async-signal-safe calls
// only, from what was prepared beforehand.
namespace signal_relay {

// What the crash handler needs to put the terminal back, prepared while all is well.
struct CrashRestore {
    int inputFd = 0;
    termios inputModes{};
    int outputFd = 1;
    // The terminal's own sequences that leave the program's screen state (attributes,
    // colours, cursor, alternate screen).
    char reset[512] = {};
    std::size_t resetLength = 0;
    int savedStderr = -1;  // fd 2 as it was, or -1
};

// Installs the handlers and the self-pipe. Call before curses starts, so that curses does not
// install handlers of its own.
void Install();
// Puts back the handlers that were there before Install.
void Uninstall();

// The read end of the self-pipe: readable when a signal needs the loop's attention.
int WakeFd();
// Empties the self-pipe.
void DrainWake();
// The termination signal received, or 0.
int PendingTermination();
// True once after each change of the terminal's size.
bool TakeResize();
// True once after each SIGTSTP: someone asked the program to stop.
bool TakeStopRequest();
// True once after each SIGCONT: the program was stopped and goes on.
bool TakeContinue();

// Whether a stop would ever end: the process group is not orphaned, as far as the line of
// parents shows (the first parent outside the group is a job-control shell of the same
// session, which can continue it). The kernel ignores a terminal stop for an orphaned group;
// so does the game.
bool StopCanBeResumed();
// Stops the process as SIGTSTP's default action does, with `wholeGroup` the whole process
// group as the terminal's suspend key does, and returns once it is continued (at once when
// the kernel drops the stop of an orphaned group).
void StopForJobControl(bool wholeGroup);

// Arms the crash handler with `restore`; disarming makes it only pass the signal on.
void ArmCrashRestore(const CrashRestore& restore);
void DisarmCrashRestore();

}  // namespace signal_relay
}  // namespace noughts
