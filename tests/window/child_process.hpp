// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace noughts::window_test {

// A program run in the background, its standard output and error sent to a file of its own.
// Killed and reaped when the object goes, if it is still running.
class ChildProcess {
public:
    // `environment`: NAME=value settings added to or replacing this process's own.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits in the kernel for the end, at most `limit`. Returns the wait status, as waitpid
    // gives it, or nullopt when it is still running.
    std::optional<int> WaitExit(std::chrono::milliseconds limit);
    void Signal(int signalNumber);
    // What it has written to standard output and error so far.
    std::string Output() const;

private:
    pid_t pid_ = -1;
    int pidFd_ = -1;
    std::optional<int> status_{};
    std::string outputPath_;
};

// Runs `argv` to its end and returns its wait status (xdotool, for one).
int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

}  // namespace noughts::window_test
