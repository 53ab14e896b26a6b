// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <thread>

// Starts a program with fork and exec, wires its standard streams to pipes, terminals, files or
// nothing, and waits for its end through a pidfd. Start opens all descriptors before the fork and
// keeps them in owning Fd objects until nothing more can fail. WaitEnd is where a started program
// is reaped, and status_ then guards the pid against later signals. RunToEnd and RunProcess build
// on ChildProcess, while the functions at the end look at a process through /proc.
extern char** environ;

namespace noughts::test {

namespace {

// Takes the reason from errno, so a caller that must clean up first has to save errno and put it
// back, as Start does when pidfd_open fails.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A descriptor closed when the object goes, unless it has been released.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept {
        // Release empties `other` before Reset looks at fd_, so even a move onto itself keeps the
        // descriptor open.
        Reset(other.Release());
        return *this;
    }
    ~Fd() { Reset(); }

    int Get() const { return fd_; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

Fd Opened(int fd, const std::string& what) {
    if (fd < 0) {
        Fail(what);
    }
    return Fd{fd};
}

// The two sides of one standard stream: this process's, if it keeps one, and the program's.
struct Ends {
    Fd parent{};
    Fd child{};
};

Ends OpenTerminal() {
    Ends ends;
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. The slave can
    // be opened only after grantpt and unlockpt.
    ends.parent = Opened(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt");
    if (grantpt(ends.parent.Get()) != 0 || unlockpt(ends.parent.Get()) != 0) {
        Fail("cannot open a pseudo-terminal");
    }
    const char* name = ptsname(ends.parent.Get());
    if (name == nullptr) {
        Fail("ptsname");
    }
    ends.child = Opened(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC),
                        "cannot open the pseudo-terminal's slave");
    return ends;
}

Ends OpenPipe(bool forInput) {
    std::array<int, 2> fds{};
    // Close-on-exec keeps stray copies out of started programs: a write end left open in one of
    // them would hold back the end of file here.
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        Fail("pipe");
    }
    Ends ends;
    if (forInput) {
        ends.child.Reset(fds[0]);
        close(fds[1]);  // nothing to say: the program reads end of file
    } else {
        ends.parent.Reset(fds[0]);
        ends.child.Reset(fds[1]);
    }
    return ends;
}

// The pointers lead into `strings`, which must outlive them unchanged. The closing null is how
// exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Appends what `fd` has to give to `into`; false at its end (or at EIO, once the last holder
// of a terminal's slave side has closed it).
bool ReadAvailable(int fd, std::string& into) {
    std::array<char, 4096> buffer{};
    // One read takes at most 4096 bytes; the rest waits for the next call, so the caller has to
    // poll again until this returns false.
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count > 0) {
        into.append(buffer.data(), static_cast<std::size_t>(count));
        return true;
    }
    return count < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                         const std::vector<std::string>& removed) {
    // An entry without '=' counts as a name as a whole, since find then gives npos.
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = nameOf(*entry);
        bool drop = false;
        for (const std::string& r : removed) {
            drop = drop || name == r;
        }
        // Inherited entries that a setting replaces are dropped, so the program does not find two
        // values for one name.
        for (const std::string& s : settings) {
            drop = drop || name == nameOf(s);
        }
        if (!drop) {
            result.emplace_back(*entry);
        }
    }
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Options& options)
    : stopSignal_(options.stopSignal), stopGrace_(options.stopGrace) {
    // A constructor that throws gets no destructor call, so an output file already made has to be
    // removed here.
    try {
        Start(argv, options);
    } catch (...) {
        RemoveOutputFile();
        throw;
    }
}

void ChildProcess::Start(const std::vector<std::string>& argv, const Options& options) {
    // Everything the program needs is prepared here: after fork it may only make system calls.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = options.environment;
    const std::vector<char*> args = Pointers(arguments);
    const std::vector<char*> env = Pointers(environment);

    const std::array<Stream, 3> kinds{options.input, options.output, options.error};
    std::array<Ends, 3> ends;
    // The descriptor each standard stream of the program gets, -1 for none.
    std::array<int, 3> streams{-1, -1, -1};
    Fd file;
    Ends session;
    for (std::size_t n = 0; n < kinds.size(); ++n) {
        switch (kinds[n]) {
            case Stream::devNull:
                ends[n].child = Opened(open("/dev/null", O_RDWR | O_CLOEXEC), "/dev/null");
                break;
            case Stream::pipe:
                ends[n] = OpenPipe(n == 0);
                break;
            case Stream::terminal:
                ends[n] = OpenTerminal();
                break;
            case Stream::closed:
                break;
            case Stream::file:
                assert(n != 0 && !options.outputFile.empty());
                // Output and error share one open file and so one write position; opened twice,
                // each would write over the other's text. outputFile_ is set only after the open
                // succeeds, so a file that could not be opened is not removed.
                if (file.Get() < 0) {
                    file = Opened(open(options.outputFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600),
                                  "cannot create " + options.outputFile);
                    outputFile_ = options.outputFile;
                }
                streams[n] = file.Get();
                break;
            case Stream::given:
                streams[n] = options.given;
                break;
            case Stream::session:
                if (session.child.Get() < 0) {
                    session = OpenTerminal();
                    winsize size{};
                    size.ws_row = static_cast<unsigned short>(options.terminalRows);
                    size.ws_col = static_cast<unsigned short>(options.terminalColumns);
                    if (ioctl(session.parent.Get(), TIOCSWINSZ, &size) != 0) {
                        Fail("cannot set the pseudo-terminal's size");
                    }
                }
                streams[n] = session.child.Get();
                break;
        }
        // `streams` only borrows descriptors; `ends`, `file` and `session` own them and must live
        // past the fork.
        if (ends[n].child.Get() >= 0) {
            streams[n] = ends[n].child.Get();
        }
    }
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // Ended with the thread that started it, should that thread die without a word.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come. The changed
        // parent pid reveals that case.
        if (getppid() != parent) {
            _exit(127);
        }
        // The program starts with no signal blocked, whatever the test runner had.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (session.child.Get() >= 0) {
            // Only a session leader without a controlling terminal can take one, so setsid has to
            // come before TIOCSCTTY.
            setsid();
            ioctl(session.child.Get(), TIOCSCTTY, 0);
        }
        for (int n = 0; n < 3; ++n) {
            if (streams[static_cast<std::size_t>(n)] < 0) {
                close(n);
            } else {
                // The duplicate does not inherit close-on-exec, so it stays open in the program
                // while the original closes at exec.
                dup2(streams[static_cast<std::size_t>(n)], n);
            }
        }
        // Returns only on failure. The constructor has no word of that: the owner sees a program
        // that exited with status 127. _exit skips the exit handlers and stdio buffers copied from
        // the parent.
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    if (pid_ < 0) {
        Fail("fork");
    }
    // The child has not been reaped yet, so its pid cannot have passed to another process, even if
    // it has already ended.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd_ < 0) {
        const int openErrno = errno;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        errno = openErrno;
        Fail("pidfd_open");
    }
    // Nothing below can throw, so the object takes over the parent's ends only now; until here the
    // Fd objects would have closed them. The program's ends close as Start returns, which lets a
    // reader see end of file once the program's own copies are gone.
    for (std::size_t n = 0; n < ends.size(); ++n) {
        parentEnds_[n] = ends[n].parent.Release();
    }
    sessionEnd_ = session.parent.Release();
}

ChildProcess::~ChildProcess() {
    // Comes first because Stop still polls pidFd_, and because the program should be gone before
    // its terminal closes and its file is removed.
    Stop(stopSignal_, stopGrace_);
    close(pidFd_);
    for (const int fd : parentEnds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (sessionEnd_ >= 0) {
        close(sessionEnd_);
    }
    RemoveOutputFile();
}

void ChildProcess::RemoveOutputFile() {
    if (!outputFile_.empty()) {
        std::remove(outputFile_.c_str());
    }
}

std::string ChildProcess::Output() const {
    // Opened afresh on each call, so it shows what has reached the file by then, not what the
    // program still holds in its own buffers.
    std::ifstream file(outputFile_);
    return std::string{std::istreambuf_iterator<char>(file), {}};
}

bool ChildProcess::Ended() {
    return WaitEnd(std::chrono::milliseconds(0)).has_value();
}

std::optional<int> ChildProcess::WaitEnd(std::chrono::milliseconds timeout) {
    // A child can be reaped only once, so later calls answer from the kept status.
    if (status_) {
        return status_;
    }
    pollfd fd{pidFd_, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&fd, 1, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return std::nullopt;
    }
    int status = 0;
    // The pidfd is readable, so the program has ended and this call does not block.
    if (waitpid(pid_, &status, 0) != pid_) {
        return std::nullopt;
    }
    status_ = status;
    return status_;
}

void ChildProcess::Signal(int signalNumber) {
    // Until the program is reaped its pid stays reserved, even after it has ended. Afterwards the
    // number may belong to another process, so nothing is sent.
    if (!status_) {
        kill(pid_, signalNumber);
    }
}

int ChildProcess::Stop(int signalNumber, std::chrono::milliseconds grace) {
    if (!status_) {
        kill(pid_, signalNumber);
        if (!WaitEnd(grace)) {
            kill(pid_, SIGKILL);
            // SIGKILL cannot be caught or ignored, so the wait has no limit.
            WaitEnd(std::chrono::milliseconds(-1));
        }
    }
    return *status_;
}

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    ChildProcess::Options options;
    options.environment = environment;
    ChildProcess child(argv, options);
    return *child.WaitEnd(std::chrono::milliseconds(-1));
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    ChildProcess::Options childOptions;
    childOptions.environment = options.environment;
    childOptions.input = options.input;
    childOptions.output = options.output;
    childOptions.error = Stream::pipe;
    childOptions.stopSignal = SIGKILL;
    ChildProcess child(argv, childOptions);

    ProcessResult result;
    // The ends still open, and what each has given.
    std::array<int, 2> open{child.OutputFd(), child.ErrorFd()};
    const std::array<std::string*, 2> into{&result.standardOutput, &result.standardError};
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    std::optional<int> status;
    // Reading goes on while the program runs, because a full pipe would block it and it would
    // never end.
    while (!status || open[0] >= 0 || open[1] >= 0) {
        std::array<pollfd, 2> fds{pollfd{open[0], POLLIN, 0}, pollfd{open[1], POLLIN, 0}};
        // A program that has ended leaves only what is already written: no more waiting for it.
        const int timeoutMs = status ? 0 : 50;
        const int ready = poll(fds.data(), fds.size(), timeoutMs);
        if (ready > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i) {
                // A hang-up also sets revents, and ReadAvailable then reports the end.
                if (fds[i].revents != 0 && !ReadAvailable(open[i], *into[i])) {
                    open[i] = -1;
                }
            }
        } else if (status) {
            // Something the program started may still hold a write end open, so end of file might
            // not come; with the program gone and nothing to read, collecting stops.
            break;
        }
        if (!status) {
            status = child.WaitEnd(std::chrono::milliseconds(0));
        }
        if (!status && std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            // The loop goes on with the status set, so output written before the kill is still
            // collected.
            status = child.Stop(SIGKILL, std::chrono::milliseconds(-1));
        }
    }
    if (WIFEXITED(*status)) {
        result.exitStatus = WEXITSTATUS(*status);
    } else if (WIFSIGNALED(*status)) {
        result.signal = WTERMSIG(*status);
    }
    return result;
}

char ProcessState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), {}};
    // The name stands in parentheses and may itself hold spaces or ')', so the last ')' is the one
    // that counts. In "12 (a) b) S 1" it is at 8, and the state S at 10.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) {
        return 0;
    }
    return line[nameEnd + 2];
}

bool AsleepWheneverLooked(int pid) {
    // A process that is gone has state 0, which counts as not asleep, so the answer for it is
    // false.
    const auto asleep = [pid] {
        const char state = ProcessState(pid);
        return state == 'S' || state == 'D';
    };
    // First let it finish what it was doing (a slow sanitized build takes a while to paint).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!asleep()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Twenty looks 25 ms apart; one that finds it awake settles the answer.
    for (int look = 0; look < 20; ++look) {
        if (!asleep()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

}  // namespace noughts::test
