// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

// Runs programs for the window tests, either in the background with their output kept in a file,
// or straight to their end. Both ways go through Spawn, which forks and replaces the child with
// the program. A background child is reaped once, by WaitExit or by the destructor, and status_
// tells the destructor whether that has already happened.
extern char** environ;

namespace noughts::window_test {

namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& settings) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        variables[text.substr(0, text.find('='))] = text;
    }
    for (const std::string& setting : settings) {
        // The name before the equals sign is the key, so a setting replaces the inherited entry:
        // LANG=C inherited and LANG=de given leave only LANG=de.
        variables[setting.substr(0, setting.find('='))] = setting;
    }
    std::vector<std::string> merged;
    for (const auto& [name, text] : variables) {
        merged.push_back(text);
    }
    return merged;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged. The null pointer
// at the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `argv` with its output going to `outputPath` (or /dev/null when empty).
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& outputPath) {
    // The lists are built before the fork, because the child of a process with several threads may
    // call only async-signal-safe functions until execve, and allocating memory is not one of
    // them.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> variables = MergedEnvironment(environment);
    const std::vector<char*> argvPointers = Pointers(arguments);
    const std::vector<char*> environmentPointers = Pointers(variables);
    const char* output = outputPath.empty() ? "/dev/null" : outputPath.c_str();
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // The child starts with no signal blocked, whatever the test runner had.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int input = open("/dev/null", O_RDONLY);
        const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (input < 0 || out < 0) {
            // _exit leaves the buffers and exit handlers copied from the parent alone. Code 126
            // means that a file could not be opened, 127 below that execve failed.
            _exit(126);
        }
        dup2(input, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        // Both streams share one open file and so one write position; neither overwrites what the
        // other wrote.
        dup2(out, STDERR_FILENO);
        // execve does not search PATH, so the first argument must be a path to the program.
        execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
        _exit(127);
    }
    return pid;
}

// Numbers the output files, so that children of one test process do not share a name; the pid in
// the name separates test processes.
std::atomic<int> childCount{0};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment)
    : outputPath_(testing::TempDir() + "noughts-window-test-" + std::to_string(getpid()) + "-" +
                  std::to_string(childCount++) + ".out") {
    pid_ = Spawn(argv, environment, outputPath_);
    pidFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    // Once reaped, the pid may belong to another process, so it must not be signalled here.
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (pidFd_ >= 0) {
        close(pidFd_);
    }
    std::remove(outputPath_.c_str());
}

std::optional<int> ChildProcess::WaitExit(std::chrono::milliseconds limit) {
    if (status_) {
        return status_;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // Asked before the clock is read, so a limit of 0 still reports a program that has already
        // ended.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return status_;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        // The pid file descriptor becomes readable when the process ends.
        pollfd fd{pidFd_, POLLIN, 0};
        // The result is not needed: after an exit, a timeout or an interrupting signal, the loop
        // asks waitpid again and works out the time left afresh.
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

void ChildProcess::Signal(int signalNumber) {
    kill(pid_, signalNumber);
}

std::string ChildProcess::Output() const {
    std::ifstream file(outputPath_);
    return std::string{std::istreambuf_iterator<char>(file), {}};
}

int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    const pid_t pid = Spawn(argv, environment, "");
    int status = 0;
    // Without the retry, an interrupted wait would leave status at 0, which reads as an exit with
    // code 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace noughts::window_test
