// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/terminal_session.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/terminal/colour_depth.hpp"
#include "console/terminal/signal_relay.hpp"
#include "console/terminal/standard_descriptors.hpp"

namespace noughts {

namespace {

// How long the restore lets output already handed over reach a terminal that is slow to take
// it, before it takes the terminal for one that takes nothing.
constexpr std::chrono::milliseconds outputInFlightGrace{100};

bool HasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// Appends a terminfo string capability to `out`, without its padding delays ($<...>).
void AppendCapability(const char* name, char* out, std::size_t& length, std::size_t capacity) {
    if (!HasCapability(name)) {
        return;
    }
    for (const char* p = tigetstr(name); *p != '\0'; ++p) {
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

// The mouse reports of the first button's presses, moves while held and releases, in the SGR
// form, which carries any column and tells a release from a press; and their end, in the
// reverse order.
constexpr std::string_view mouseReportsOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr std::string_view mouseReportsOff = "\033[?1006l\033[?1002l\033[?1000l";

// The terminal's description knows a mouse: its key for the mouse's reports is there. A
// terminal without one is asked for nothing.
bool HasMouse() {
    return HasCapability("kmous");
}

// A terminal that cannot place its cursor anywhere (TERM=dumb, a printing terminal) cannot
// show the screen; the game would play blind on it.
bool CanShowTheScreen() {
    return HasCapability("cup") && tigetflag("hc") <= 0;
}

std::string TerminalName() {
    const char* name = std::getenv("TERM");
    return name == nullptr ? std::string{} : std::string{name};
}

ColourDepth CurrentDescriptionsDepth() {
    return DescribedColourDepth(tigetnum("colors"), tigetflag("RGB") > 0);
}

// The description for curses to use: TERM's own, unless the terminal says that it shows more
// colours than that describes and a description of the same terminal with them exists. Each
// one is looked up on its own first, as TERM's is. Empty for TERM's own.
std::string RichestDescription(int fd, ColourDepth described) {
    const std::optional<ColourDepth> claimed =
        ClaimedColourDepth([](std::string_view name) -> std::optional<std::string> {
            const char* value = std::getenv(std::string{name}.c_str());
            return value == nullptr ? std::nullopt : std::optional<std::string>{value};
        });
    if (!claimed || *claimed >= described) {
        return {};
    }
    for (const std::string& name : RicherTerminalNames(TerminalName(), *claimed)) {
        int lookup = 0;
        if (setupterm(name.c_str(), fd, &lookup) != OK) {
            continue;
        }
        const ColourDepth depth = CurrentDescriptionsDepth();
        del_curterm(cur_term);
        if (depth < described) {
            return name;
        }
    }
    return {};
}

}  // namespace

TerminalSession::TerminalSession() {
    OpenStandardDescriptors();
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        throw std::runtime_error("standard input and output must be a terminal");
    }
    if (tcgetattr(STDIN_FILENO, &savedModes_) != 0) {
        throw std::runtime_error("cannot read the terminal's modes");
    }
    std::setlocale(LC_ALL, "");
    utf8_ = std::string_view{nl_langinfo(CODESET)} == "UTF-8";

    cursesOutput_.emplace();
    // Asked first on its own: newterm keeps memory that it never frees when it fails.
    int lookup = 0;
    const int cursesFd = fileno(cursesOutput_->Stream());
    if (setupterm(nullptr, cursesFd, &lookup) != OK) {
        throw std::runtime_error("the terminal type is unknown (TERM=" + TerminalName() + ")");
    }
    const ColourDepth described = CurrentDescriptionsDepth();
    del_curterm(cur_term);
    const std::string description = RichestDescription(cursesFd, described);
    signal_relay::Install();
    SCREEN* screen = newterm(description.empty() ? nullptr : description.c_str(),
                             cursesOutput_->Stream(), stdin);
    if (screen == nullptr) {
        signal_relay::Uninstall();
        throw std::runtime_error("the terminal type is unknown (TERM=" + TerminalName() + ")");
    }
    if (!CanShowTheScreen()) {
        endwin();
        delscreen(screen);
        signal_relay::Uninstall();
        throw std::runtime_error("the terminal cannot place its cursor (TERM=" + TerminalName() +
                                 ")");
    }
    active_ = true;
    // curses took its size from a file that is no terminal: tell it the real one.
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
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
    writer_.emplace(STDOUT_FILENO);
    mouse_ = HasMouse();
    SetProgramModes();
    SendMouseReports(true);
    RedirectStderr();
    PrepareCrashRestore();
}

TerminalSession::~TerminalSession() {
    Restore();
}

void TerminalSession::SetProgramModes() {
    // Raw input: every key comes as it is typed, Ctrl+C, Ctrl+Z, Ctrl+S and Ctrl+Q included,
    // without echo. The output's processing stays as the user had it.
    termios modes = savedModes_;
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

void TerminalSession::SendMouseReports(bool on) {
    // Into curses' output at once, where curses has nothing held: on before its first frame,
    // off before it gives the screen back.
    if (mouse_) {
        const std::string_view reports = on ? mouseReportsOn : mouseReportsOff;
        std::fwrite(reports.data(), 1, reports.size(), cursesOutput_->Stream());
        std::fflush(cursesOutput_->Stream());
    }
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
    restore.outputFd = STDOUT_FILENO;
    if (mouse_) {
        for (const char code : mouseReportsOff) {
            if (restore.resetLength + 1 < sizeof restore.reset) {
                restore.reset[restore.resetLength++] = code;
            }
        }
    }
    for (const char* name : {"sgr0", "op", "cnorm", "rmcup"}) {
        AppendCapability(name, restore.reset, restore.resetLength, sizeof restore.reset);
    }
    restore.savedStderr = savedStderr_;
    signal_relay::ArmCrashRestore(restore);
}

void TerminalSession::Send() {
    if (active_) {
        writer_->Send(cursesOutput_->Take());
    }
}

bool TerminalSession::OutputTaken() {
    return !active_ || writer_->TakeIdle();
}

int TerminalSession::OutputFd() const {
    return active_ ? writer_->WrittenFd() : -1;
}

void TerminalSession::Release() {
    if (!active_ || released_) {
        return;
    }
    released_ = true;
    signal_relay::DisarmCrashRestore();
    SendMouseReports(false);
    endwin();
    writer_->Send(cursesOutput_->Take());
    // TCSANOW: the modes must not wait for the output, which may be held up.
    tcsetattr(STDIN_FILENO, TCSANOW, &savedModes_);
}

void TerminalSession::TakeBack(bool afresh) {
    if (!active_) {
        return;
    }
    if (afresh && released_) {
        tcgetattr(STDIN_FILENO, &savedModes_);
    }
    if (!released_) {
        // Stopped by someone else, who may have left the alternate screen or turned the
        // cursor meanwhile: curses leaves its screen here so that the next update enters it
        // again and sends every mode it keeps, not only those it believes have changed.
        endwin();
    }
    released_ = false;
    SetProgramModes();
    SendMouseReports(true);
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    PrepareCrashRestore();
}

void TerminalSession::Restore() {
    if (!active_) {
        return;
    }
    active_ = false;
    signal_relay::DisarmCrashRestore();
    // Output that the terminal has not taken yet holds the restoring bytes up behind it: they
    // are queued, but the program does not wait for a terminal that takes nothing. Output
    // still on its way to a terminal that takes it, as when a signal comes in the middle of an
    // animation, is written within a moment.
    const bool outputFlowing =
        writer_->WaitUntilWritten(signal_relay::WakeFd(), outputInFlightGrace);
    if (!released_) {
        SendMouseReports(false);
        endwin();
    }
    writer_->Send(cursesOutput_->Take());
    // A termination signal during the wait ends it; the other signals do not matter now.
    while (outputFlowing && !writer_->WaitUntilWritten(signal_relay::WakeFd())) {
        signal_relay::DrainWake();
        if (signal_relay::PendingTermination() != 0) {
            break;
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &savedModes_);
    if (savedStderr_ >= 0) {
        dup2(savedStderr_, STDERR_FILENO);
        close(savedStderr_);
        savedStderr_ = -1;
    }
    writer_.reset();
    signal_relay::Uninstall();
}

}  // namespace noughts
