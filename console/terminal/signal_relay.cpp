// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/signal_relay.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace noughts::signal_relay {

namespace {

constexpr std::array terminationSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t pendingTermination = 0;
volatile sig_atomic_t pendingResize = 0;

// The actions found at Install, indexed by signal number; a crash is passed on to them (the
// default action, or a sanitizer's report).
struct sigaction previousActions[NSIG] = {};
bool installed = false;

CrashRestore crashRestore{};
std::atomic<bool> crashArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void Wake() {
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    errno = savedErrno;
}

extern "C" void OnTermination(int signalNumber) {
    pendingTermination = signalNumber;
    Wake();
}

extern "C" void OnResize(int) {
    pendingResize = 1;
    Wake();
}

extern "C" void OnCrash(int signalNumber) {
    if (crashArmed.exchange(false)) {
        const CrashRestore& r = crashRestore;
        tcsetattr(r.inputFd, TCSANOW, &r.inputModes);
        fcntl(r.inputFd, F_SETFL, r.inputFlags);
        [[maybe_unused]] const ssize_t written = write(r.outputFd, r.reset, r.resetLength);
        if (r.savedStderr >= 0) {
            dup2(r.savedStderr, 2);
        }
    }
    sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    raise(signalNumber);
}

void SetHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, &previousActions[signalNumber]);
}

}  // namespace

void Install() {
    if (installed) {
        return;
    }
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the signal pipe");
    }
    pendingTermination = 0;
    pendingResize = 0;
    for (const int s : terminationSignals) {
        SetHandler(s, OnTermination);
    }
    SetHandler(SIGWINCH, OnResize);
    for (const int s : crashSignals) {
        SetHandler(s, OnCrash);
    }
    installed = true;
}

void Uninstall() {
    if (!installed) {
        return;
    }
    DisarmCrashRestore();
    for (const int s : terminationSignals) {
        sigaction(s, &previousActions[s], nullptr);
    }
    sigaction(SIGWINCH, &previousActions[SIGWINCH], nullptr);
    for (const int s : crashSignals) {
        sigaction(s, &previousActions[s], nullptr);
    }
    close(wakePipe[0]);
    close(wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
    installed = false;
}

int WakeFd() {
    return wakePipe[0];
}

void DrainWake() {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

int PendingTermination() {
    return pendingTermination;
}

bool TakeResize() {
    if (pendingResize == 0) {
        return false;
    }
    pendingResize = 0;
    return true;
}

void ArmCrashRestore(const CrashRestore& restore) {
    crashArmed.store(false);
    crashRestore = restore;
    crashArmed.store(true);
}

void DisarmCrashRestore() {
    crashArmed.store(false);
}

}  // namespace noughts::signal_relay
