// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/terminal_session.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "console/terminal/signal_relay.hpp"

namespace noughts {

namespace {

// Appends a terminfo string capability to `out`, without its padding delays ($<...>).
void AppendCapability(const char* name, char* out, std::size_t& length, std::size_t capacity) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) {
        return;
    }
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* close = std::strchr(p, '>');
            if (close != nullptr) {
                p = close;
                continue;
            }
        }
        if (length + 1 < capacity) {
            out[length++] = *p;
        }
    }
}

}  // namespace

TerminalSession::TerminalSession() {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    if (tcgetattr(STDIN_FILENO, &savedModes_) != 0) {
        throw std::runtime_error("cannot read the terminal's modes");
    }
    savedInputFlags_ = fcntl(STDIN_FILENO, F_GETFL);
    std::setlocale(LC_ALL, "");
    utf8_ = std::string_view{nl_langinfo(CODESET)} == "UTF-8";

    signal_relay::Install();
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        signal_relay::Uninstall();
        throw std::runtime_error("the terminal type is unknown (TERM)");
    }
    active_ = true;
    raw();
    noecho();
    nonl();
    // ncurses would otherwise poll the keyboard during every update and put off the rest of
    // the update while keys wait: keys typed during an animation must never hold back its
    // writes, and the game reads the keyboard itself.
    typeahead(-1);
    curs_set(0);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    if (has_colors()) {
        start_color();
        use_default_colors();
    }
    fcntl(STDIN_FILENO, F_SETFL, savedInputFlags_ | O_NONBLOCK);
    RedirectStderr();
    PrepareCrashRestore();
}

TerminalSession::~TerminalSession() {
    Restore();
}

void TerminalSession::RedirectStderr() {
    // Libraries behind the sound (SDL, ALSA) write diagnostics to standard error, which
    // would land on the game's screen.
    savedStderr_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, STDERR_FILENO);
        close(devNull);
    }
}

void TerminalSession::PrepareCrashRestore() {
    signal_relay::CrashRestore restore{};
    restore.inputFd = STDIN_FILENO;
    restore.inputModes = savedModes_;
    restore.inputFlags = savedInputFlags_;
    restore.outputFd = STDOUT_FILENO;
    for (const char* name : {"sgr0", "op", "cnorm", "rmcup"}) {
        AppendCapability(name, restore.reset, restore.resetLength, sizeof restore.reset);
    }
    restore.savedStderr = savedStderr_;
    signal_relay::ArmCrashRestore(restore);
}

void TerminalSession::Restore() {
    if (!active_) {
        return;
    }
    active_ = false;
    signal_relay::DisarmCrashRestore();
    endwin();
    std::fflush(stdout);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes_);
    fcntl(STDIN_FILENO, F_SETFL, savedInputFlags_);
    if (savedStderr_ >= 0) {
        dup2(savedStderr_, STDERR_FILENO);
        close(savedStderr_);
        savedStderr_ = -1;
    }
    signal_relay::Uninstall();
}

}  // namespace noughts
