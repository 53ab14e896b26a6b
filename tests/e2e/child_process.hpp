// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace noughts::e2e {

// How a program run by RunProcess ended.
struct ProcessResult {
    bool timedOut = false;          // killed after the time limit
    std::optional<int> exitStatus;  // set when it exited normally
    std::optional<int> signal;      // set when a signal ended it
    std::string standardOutput{};
    std::string standardError{};
};

// Where a child's standard input or output goes.
enum class Stream {
    pipe,      // a pipe to this process (input: closed at once, so the child reads end of file)
    terminal,  // a pseudo-terminal of its own
    devNull,   // /dev/null
    closed,    // no descriptor at all
};

struct ProcessOptions {
    Stream input = Stream::pipe;
    Stream output = Stream::pipe;
    // Extra NAME=value settings on top of this process's environment.
    std::vector<std::string> environment{};
    std::chrono::seconds timeLimit{30};
};

// Runs `argv` (the program is looked up in PATH), collects what it writes and waits for its
// end, killing it when it outlives the time limit.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The state letter of a process's main thread, from /proc/PID/stat: R running, S asleep,
// D asleep in the kernel without signals, T stopped, Z ended; 0 when there is none.
char ProcessState(int pid);
// Whether the process, once first found asleep (within ten seconds), is found asleep every
// time it is looked at, twenty times over about half a second: a process that spins is found
// running nearly every time.
bool AsleepWheneverLooked(int pid);

// The environment of this process with `settings` (NAME=value) replacing or adding entries and
// the names in `removed` taken out.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& settings,
                                          const std::vector<std::string>& removed = {});

}  // namespace noughts::e2e
