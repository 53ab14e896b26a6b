// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <thread>

// Runs a child program with chosen standard streams, gathers what it writes and reports how it
// ended; it also looks processes up in /proc and builds environments. RunProcess opens a pair of
// ends for each stream, gives the child's ends away through spawn file actions, and closes its own
// copies so that end of output can be seen. It then alternates between polling the parent's ends
// and checking on the child until both are done or the time limit passes. Descriptors are held in
// a move-only owner, so an exception on the way closes them.
extern char** environ;

namespace noughts::e2e {

namespace {

// The message is taken from errno, so call this straight after the failing call, before anything
// else can change errno.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    // Release empties the source before Reset closes the old descriptor, so even moving an object
    // onto itself keeps its descriptor open.
    Fd& operator=(Fd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~Fd() { Reset(); }

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Takes ownership of the descriptor passed and closes the one held before. Passing the number
    // already held would close it and keep a dead number.
    void Reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Ends {
    Fd parent{};  // what this process reads (or nothing, for input)
    Fd child{};   // what the child gets as its descriptor
};

Ends OpenTerminal() {
    Ends ends;
    // O_NOCTTY keeps the new terminal from becoming this process's controlling terminal. O_CLOEXEC
    // keeps the child from inheriting the master.
    ends.parent.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!ends.parent.Valid() || grantpt(ends.parent.Get()) != 0 ||
        unlockpt(ends.parent.Get()) != 0) {
        Fail("cannot open a pseudo-terminal");
    }
    const char* name = ptsname(ends.parent.Get());
    if (name == nullptr) {
        Fail("ptsname");
    }
    ends.child.Reset(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!ends.child.Valid()) {
        Fail("cannot open the pseudo-terminal's slave");
    }
    return ends;
}

// forInput matters for a pipe alone: it decides which end the child gets. An invalid child end, as
// for Stream::closed, makes RunProcess close that descriptor in the child.
Ends OpenStream(Stream stream, bool forInput) {
    switch (stream) {
        case Stream::terminal:
            return OpenTerminal();
        case Stream::devNull: {
            Ends ends;
            ends.child.Reset(open("/dev/null", O_RDWR | O_CLOEXEC));
            if (!ends.child.Valid()) {
                Fail("/dev/null");
            }
            return ends;
        }
        case Stream::closed:
            return Ends{};
        case Stream::pipe:
            break;
    }
    std::array<int, 2> fds{};
    if (pipe2(fds.data(), O_CLOEXEC) != 0) {
        Fail("pipe");
    }
    Ends ends;
    if (forInput) {
        ends.child.Reset(fds[0]);
        close(fds[1]);  // nothing to say: the child reads end of file
    } else {
        ends.parent.Reset(fds[0]);
        ends.child.Reset(fds[1]);
    }
    return ends;
}

// Reads once, at most 4096 bytes; what is left makes the next poll report the descriptor again.
// EINTR and EAGAIN leave it open for another try.
void ReadAvailable(Fd& fd, std::string& into) {
    std::array<char, 4096> buffer{};
    const ssize_t count = read(fd.Get(), buffer.data(), buffer.size());
    if (count > 0) {
        into.append(buffer.data(), static_cast<std::size_t>(count));
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        fd.Reset();  // end of file, or EIO once a terminal's last slave has closed
    }
}

}  // namespace

char ProcessState(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), {}};
    // The name in parentheses may itself hold spaces or ')', so the last ')' is the one that
    // counts: "12 (a) b) S 1" gives 'S', two places after it. A missing process leaves the line
    // empty and gives 0.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) {
        return 0;
    }
    return line[nameEnd + 2];
}

bool AsleepWheneverLooked(int pid) {
    // A process that has gone gives 0, which does not count as asleep: the first loop then waits
    // out its ten seconds, the second one fails at once.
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
    for (int look = 0; look < 20; ++look) {
        if (!asleep()) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings,
                                          const std::vector<std::string>& removed) {
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view name = nameOf(*entry);
        bool drop = false;
        for (const auto& r : removed) {
            drop = drop || name == r;
        }
        for (const auto& s : settings) {
            drop = drop || name == nameOf(s);
        }
        if (!drop) {
            result.emplace_back(*entry);
        }
    }
    // Settings are added after the removals, so a name given in both lists ends up in the result.
    result.insert(result.end(), settings.begin(), settings.end());
    return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
    Ends input = OpenStream(options.input, true);
    Ends output = OpenStream(options.output, false);
    Ends error = OpenStream(Stream::pipe, false);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 leaves the copy without close-on-exec, so the child keeps descriptors 0 to 2 while the
    // originals close when the program starts.
    const auto give = [&actions](const Ends& ends, int fd) {
        if (ends.child.Valid()) {
            posix_spawn_file_actions_adddup2(&actions, ends.child.Get(), fd);
        } else {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
    };
    give(input, STDIN_FILENO);
    give(output, STDOUT_FILENO);
    give(error, STDERR_FILENO);

    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // The pointer lists refer to the strings in argv and environment, which must stay alive and
    // unchanged until the spawn call returns.
    std::vector<std::string> environment = ChildEnvironment(options.environment);
    std::vector<char*> env;
    for (auto& e : environment) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // posix_spawnp returns its error code and need not set errno, from which Fail takes its
        // text.
        errno = spawned;
        Fail("cannot start " + argv.front());
    }
    // While this process held a child's end of its own, the pipe or terminal would not report its
    // end after the child had closed it. input.parent stays open until the return: closing a
    // terminal's master would hang up the child's input.
    input.child.Reset();
    output.child.Reset();
    error.child.Reset();

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    int status = 0;
    bool ended = false;
    while (!ended || output.parent.Valid() || error.parent.Valid()) {
        // A parent end that is closed or was never opened is -1, which poll skips with revents 0.
        std::array<pollfd, 2> fds{pollfd{output.parent.Get(), POLLIN, 0},
                                  pollfd{error.parent.Get(), POLLIN, 0}};
        // A child that has ended leaves only what is already written: no more waiting for it.
        const int timeoutMs = ended ? 0 : 50;
        const int ready = poll(fds.data(), fds.size(), timeoutMs);
        if (ready > 0) {
            if (fds[0].revents != 0) {
                ReadAvailable(output.parent, result.standardOutput);
            }
            if (fds[1].revents != 0) {
                ReadAvailable(error.parent, result.standardError);
            }
        } else if (ended) {
            // Nothing more is waiting. A grandchild may still hold the output open, so waiting for
            // end of file here could last as long as it lives.
            break;
        }
        if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
        }
        if (!ended && std::chrono::steady_clock::now() > deadline) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            // This wait may block, since SIGKILL cannot be caught. It also fills in status, so a
            // child ended this way has both timedOut and signal set.
            waitpid(pid, &status, 0);
            ended = true;
        }
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace noughts::e2e
