// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <signal.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace noughts::test {

// This process's environment with `settings` (NAME=value) replacing or adding entries and the
// names in `removed` taken out: the whole environment for a program started below.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                         const std::vector<std::string>& removed = {});

// Where one of a program's standard streams goes.
enum class Stream {
    devNull,   // /dev/null
    pipe,      // a pipe to this process (input: closed at once, so the program reads end of file)
    terminal,  // a pseudo-terminal of its own, which does not become its controlling terminal
    closed,    // no descriptor at all
    file,      // output and error only: ChildProcess::Options::outputFile, which both share
    given,     // ChildProcess::Options::given, a descriptor that the owner holds
    // One pseudo-terminal for every stream that names it, of the size that Options give, which
    // becomes the controlling terminal of the program in a session of its own.
    session,
};

// A program run in the background (the program is looked up in PATH). It lives no longer than
// its owner: it is ended when the object goes, and by the kernel when the thread that started
// it dies, so that a test that fails or crashes leaves nothing running behind.
class ChildProcess {
public:
    struct Options {
        // The whole environment of the program, as NAME=value.
        std::vector<std::string> environment = EnvironmentWith({});
        Stream input = Stream::devNull;
        Stream output = Stream::devNull;
        Stream error = Stream::devNull;
        // For Stream::file: made anew for the program, and removed when the object goes.
        std::string outputFile{};
        // For Stream::given; the owner keeps it open for as long as it needs it.
        int given = -1;
        // For Stream::session.
        int terminalRows = 25;
        int terminalColumns = 80;
        // How a program that still runs is ended when the object goes: this signal, then
        // SIGKILL when it has not ended `stopGrace` later.
        int stopSignal = SIGTERM;
        std::chrono::milliseconds stopGrace{2000};
    };

    // Starts `argv`. Throws std::runtime_error when it cannot.
    ChildProcess(const std::vector<std::string>& argv, const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // This process's end of the program's standard output or error, for Stream::pipe and
    // Stream::terminal; -1 for the others.
    int OutputFd() const { return parentEnds_[1]; }
    int ErrorFd() const { return parentEnds_[2]; }
    // The master of the Stream::session terminal, or -1.
    int SessionFd() const { return sessionEnd_; }
    // What the program has written to Options::outputFile so far.
    std::string Output() const;
    // True once the program has ended (and has been reaped).
    bool Ended();
    // Blocks until the program ends, for at most `timeout` (with a negative one, for as long
    // as it takes). Its wait status, as waitpid gives it, or nothing when it still runs.
    std::optional<int> WaitEnd(std::chrono::milliseconds timeout);
    void Signal(int signalNumber);
    // Sends `signalNumber`, waits up to `grace` for the end, and kills it after that. Returns
    // its wait status.
    int Stop(int signalNumber, std::chrono::milliseconds grace);

private:
    void Start(const std::vector<std::string>& argv, const Options& options);
    void RemoveOutputFile();

    pid_t pid_ = -1;
    int pidFd_ = -1;  // readable once the program has ended
    // By standard stream: the master of a terminal, the read end of a pipe, else -1.
    std::array<int, 3> parentEnds_{-1, -1, -1};
    int sessionEnd_ = -1;
    std::string outputFile_{};  // set when the object made it
    int stopSignal_ = SIGTERM;
    std::chrono::milliseconds stopGrace_{};
    std::optional<int> status_{};
};

// Runs `argv` to its end, its standard streams on /dev/null, in `environment` (the whole of
// it); returns its wait status.
int RunToEnd(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

// How a program run by RunProcess ended.
struct ProcessResult {
    bool timedOut = false;          // killed after the time limit
    std::optional<int> exitStatus;  // set when it exited normally
    std::optional<int> signal;      // set when a signal ended it
    std::string standardOutput{};
    std::string standardError{};
};

struct ProcessOptions {
    Stream input = Stream::pipe;
    // Stream::pipe or Stream::terminal: what it writes there is collected; or one of the
    // others, where nothing is.
    Stream output = Stream::pipe;
    // The whole environment of the program, as NAME=value.
    std::vector<std::string> environment = EnvironmentWith({});
    std::chrono::seconds timeLimit{30};
};

// Runs `argv`, collects what it writes to standard output and error (a pipe) and waits for
// its end, killing it when it outlives the time limit.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The state letter of a process's main thread, from /proc/PID/stat: R running, S asleep,
// D asleep in the kernel without signals, T stopped, Z ended; 0 when there is none.
char ProcessState(int pid);
// Whether the process, once first found asleep (within ten seconds), is found asleep every
// time it is looked at, twenty times over about half a second: a process that spins is found
// running nearly every time.
bool AsleepWheneverLooked(int pid);

}  // namespace noughts::test
