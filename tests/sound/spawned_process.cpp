// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/spawned_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

// Starts a child process with fork and exec, and keeps a pidfd for it and, if asked, the reading
// end of its output pipe. The constructor lays out arguments and environment before the fork, the
// latter usually built with EnvironmentWith. All later waiting goes through WaitEnd, which reaps
// the child and stores its status in status_; Ended, Stop and the destructor build on that stored
// status.
extern char** environ;

namespace noughts::testing {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The pointers lead into the strings themselves, so the vector must stay alive and unchanged until
// exec. The null at the end marks where the list stops.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                         const std::vector<std::string>& removed) {
    // Names are compared whole, up to the equals sign: a setting PATH=/x replaces PATH but leaves
    // PATHS alone. A name both removed and set ends up set.
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = nameOf(*entry);
        bool drop = false;
        for (const std::string& r : removed) {
            drop = drop || name == r;
        }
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

SpawnedProcess::SpawnedProcess(const std::vector<std::string>& argv, const Options& options) {
    // Everything the child needs is prepared here: after fork it may only make system calls.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = options.environment;
    const std::vector<char*> args = Pointers(arguments);
    const std::vector<char*> env = Pointers(environment);

    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nullFd < 0) {
        Fail("/dev/null");
    }
    int outputFd = nullFd;
    std::array<int, 2> pipeFds{-1, -1};
    if (options.outputPipe) {
        if (pipe2(pipeFds.data(), O_CLOEXEC) != 0) {
            close(nullFd);
            Fail("pipe");
        }
        outputFd = pipeFds[1];
    } else if (!options.outputFile.empty()) {
        outputFd = open(options.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (outputFd < 0) {
            close(nullFd);
            Fail("cannot create " + options.outputFile);
        }
    }
    // With a pipe, only the standard output is captured and errors are dropped. With a file, both
    // share one descriptor and so one position, and do not overwrite each other.
    const int errorFd = options.outputPipe ? nullFd : outputFd;
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ == 0) {
        // Ended with the thread that started it, should that thread die without a word.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, and then no signal would ever come. A
        // changed parent id reveals that.
        if (getppid() != parent) {
            _exit(127);
        }
        // The copies made by dup2 do not close on exec, while the originals do.
        dup2(nullFd, STDIN_FILENO);
        dup2(outputFd, STDOUT_FILENO);
        dup2(errorFd, STDERR_FILENO);
        execvpe(args[0], args.data(), env.data());
        _exit(127);
    }
    // The closes below may change errno, which Fail reads for its message.
    const int forkErrno = errno;
    close(nullFd);
    if (outputFd != nullFd) {
        // While the parent held the pipe's writing end, a reader of output_ would never see the
        // end of the output.
        close(outputFd);
    }
    if (pid_ < 0) {
        if (pipeFds[0] >= 0) {
            close(pipeFds[0]);
        }
        errno = forkErrno;
        Fail("fork");
    }
    output_ = pipeFds[0];
    // A pidfd turns readable when the child ends, which lets WaitEnd wait for it with a timeout.
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd_ < 0) {
        const int openErrno = errno;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        errno = openErrno;
        Fail("pidfd_open");
    }
}

SpawnedProcess::~SpawnedProcess() {
    Stop(SIGTERM, std::chrono::milliseconds(2000));
    close(pidFd_);
    if (output_ >= 0) {
        close(output_);
    }
}

bool SpawnedProcess::Ended() {
    return WaitEnd(std::chrono::milliseconds(0)).has_value();
}

std::optional<int> SpawnedProcess::WaitEnd(std::chrono::milliseconds timeout) {
    // A child can be reaped only once, so later calls get the stored status.
    if (status_) {
        return status_;
    }
    pollfd fd{pidFd_, POLLIN, 0};
    int ready = 0;
    do {
        // A timeout of 0 only looks, and -1 waits without limit, as Stop does after SIGKILL.
        ready = poll(&fd, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) {
        return std::nullopt;
    }
    // An exit code of 3 gives 3; an end by SIGKILL, signal 9, gives 137, as a shell reports it.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

int SpawnedProcess::Stop(int signalNumber, std::chrono::milliseconds grace) {
    // Once the child is reaped its pid may belong to another process, so signals are sent only
    // before that.
    if (!status_) {
        kill(pid_, signalNumber);
        if (!WaitEnd(grace)) {
            kill(pid_, SIGKILL);
            WaitEnd(std::chrono::milliseconds(-1));
        }
    }
    return *status_;
}

}  // namespace noughts::testing
