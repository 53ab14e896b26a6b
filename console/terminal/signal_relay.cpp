// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/signal_relay.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace noughts::signal_relay {

namespace {

// Turns signals into flags that ordinary code can poll: each handler sets its flag and writes a
// byte to wakePipe, whose read end WakeFd gives out for waiting on. After Install, a caller wakes,
// empties the pipe with DrainWake and then asks the Take functions and PendingTermination what
// happened. Crashes bypass all this: OnCrash restores the terminal from crashRestore if crashArmed
// is set, then hands the signal to the action saved in previousActions.
constexpr std::array terminationSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array crashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t pendingTermination = 0;
volatile sig_atomic_t pendingResize = 0;
volatile sig_atomic_t pendingStop = 0;
volatile sig_atomic_t pendingContinue = 0;

// The actions found at Install, indexed by signal number; a crash is passed on to them (the
// default action, or a sanitizer's report).
struct sigaction previousActions[NSIG] = {};
bool installed = false;

CrashRestore crashRestore{};
std::atomic<bool> crashArmed{false};
// A handler must not wait for a lock that the code it interrupted may hold.
static_assert(std::atomic<bool>::is_always_lock_free);

void Wake() {
    const int savedErrno = errno;
    const char byte = 0;
    // A full pipe makes this non-blocking write fail, which does no harm: the bytes already there
    // keep the read end readable.
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    // The interrupted code may be about to read errno, which write can change.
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

extern "C" void OnStop(int) {
    pendingStop = 1;
    Wake();
}

extern "C" void OnContinue(int) {
    pendingContinue = 1;
    Wake();
}

extern "C" void OnCrash(int signalNumber) {
    // The exchange lets one crash through. A second one, from another thread or from this handler
    // itself, goes straight to the previous action.
    if (crashArmed.exchange(false)) {
        const CrashRestore& r = crashRestore;
        tcsetattr(r.inputFd, TCSANOW, &r.inputModes);
        // A terminal that takes no output now would hold the handler up for good.
        pollfd out{r.outputFd, POLLOUT, 0};
        if (poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0) {
            [[maybe_unused]] const ssize_t written = write(r.outputFd, r.reset, r.resetLength);
        }
        // Puts standard error back first, so that a report from the previous action goes where fd
        // 2 used to lead.
        if (r.savedStderr >= 0) {
            dup2(r.savedStderr, 2);
        }
    }
    sigaction(signalNumber, &previousActions[signalNumber], nullptr);
    // The signal is blocked while its own handler runs, so this one stays pending and reaches the
    // restored action when the handler returns.
    raise(signalNumber);
}

// The parent of `pid`, from the fourth field of /proc/PID/stat (after the name in brackets,
// which may itself hold blanks and brackets); 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), {}};
    // The last bracket ends the name: in "42 (a) b) S 7" what follows is " S 7", giving state S
    // and parent 7.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos) {
        return 0;
    }
    std::istringstream fields(line.substr(nameEnd + 1));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    return fields ? parent : 0;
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
    // A second pass would save our own handlers as the previous ones, and OnCrash would then pass
    // a crash back to itself.
    if (installed) {
        return;
    }
    // Made before any handler is set, so none writes to an unopened pipe. Non-blocking mode keeps
    // handlers from hanging and lets DrainWake find the end.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::runtime_error("cannot create the signal pipe");
    }
    pendingTermination = 0;
    pendingResize = 0;
    pendingStop = 0;
    pendingContinue = 0;
    for (const int s : terminationSignals) {
        SetHandler(s, OnTermination);
    }
    SetHandler(SIGWINCH, OnResize);
    SetHandler(SIGTSTP, OnStop);
    SetHandler(SIGCONT, OnContinue);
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
    for (const int s : {SIGWINCH, SIGTSTP, SIGCONT}) {
        sigaction(s, &previousActions[s], nullptr);
    }
    for (const int s : crashSignals) {
        sigaction(s, &previousActions[s], nullptr);
    }
    // Closed only after the old handlers are back, or a late signal could write to a closed or
    // reused descriptor.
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
    // Ends when the empty pipe makes read fail. Drain before taking the flags: a signal arriving
    // between the two in the other order would lose its wake-up while its flag stayed set.
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

int PendingTermination() {
    // Not cleared by reading, so the answer stands until the next Install; a later termination
    // signal replaces the number.
    return pendingTermination;
}

bool TakeResize() {
    if (pendingResize == 0) {
        return false;
    }
    // Cleared before the caller acts, so a resize during that work is reported again. Several
    // before one call count as one.
    pendingResize = 0;
    return true;
}

bool TakeStopRequest() {
    if (pendingStop == 0) {
        return false;
    }
    pendingStop = 0;
    return true;
}

bool TakeContinue() {
    if (pendingContinue == 0) {
        return false;
    }
    pendingContinue = 0;
    return true;
}

bool StopCanBeResumed() {
    // Up the line of parents while they are in this group (a wrapper script, a subshell):
    // the first one outside it must be a job-control shell of this session.
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    pid_t parent = getppid();
    // Stops at process 1 or 0, the latter also being ParentOf's failure value, and after 64 steps
    // at most.
    for (int depth = 0; depth < 64 && parent > 1; ++depth) {
        const pid_t parentGroup = getpgid(parent);
        if (parentGroup < 0) {
            return false;
        }
        if (parentGroup != group) {
            // A parent in another session, such as a terminal emulator that started the program
            // directly, gives false.
            return getsid(parent) == session;
        }
        parent = ParentOf(parent);
    }
    return false;
}

void StopForJobControl(bool wholeGroup) {
    struct sigaction ours = {};
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    // With OnStop in place the signal would only set a flag, so the default action is lent for the
    // stop.
    sigaction(SIGTSTP, &byDefault, &ours);
    sigset_t stop;
    sigset_t before;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    // A blocked SIGTSTP would stay pending and the process would run on.
    pthread_sigmask(SIG_UNBLOCK, &stop, &before);
    if (wholeGroup) {
        kill(0, SIGTSTP);
    } else {
        raise(SIGTSTP);
    }
    // Reached once the process has been continued. The mask and handler go back in the reverse
    // order of their change.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
}

void ArmCrashRestore(const CrashRestore& restore) {
    // Disarmed during the copy, so a crash in the middle of it cannot use a half-written
    // crashRestore.
    crashArmed.store(false);
    crashRestore = restore;
    crashArmed.store(true);
}

void DisarmCrashRestore() {
    crashArmed.store(false);
}

}  // namespace noughts::signal_relay
