// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace noughts::testing {

// A helper program (a sound server, a recorder) that lives exactly as long as its owner: it is
// ended when the object goes, and by the kernel when the thread that started it dies, so that
// a test that fails or crashes leaves nothing running behind.
class SpawnedProcess {
public:
    struct Options {
        // The whole environment of the program, as NAME=value.
        std::vector<std::string> environment{};
        // Where its standard output and error go: a file, or a pipe for the owner to read
        // (standard output only), else /dev/null.
        std::string outputFile{};
        bool outputPipe = false;
    };

    // Starts `argv`, looking the program up in PATH. Throws std::runtime_error when it cannot.
    SpawnedProcess(const std::vector<std::string>& argv, const Options& options);
    ~SpawnedProcess();
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // The read end of the pipe on its standard output, or -1.
    int OutputFd() const { return output_; }
    // True once the program has ended (and has been reaped).
    bool Ended();
    // Blocks until the program ends, for at most `timeout`. Its exit status, 128 + the signal
    // that ended it, or nothing when it still runs.
    std::optional<int> WaitEnd(std::chrono::milliseconds timeout);
    // Sends `signalNumber`, waits up to `grace` for the end, and kills it after that.
    int Stop(int signalNumber, std::chrono::milliseconds grace);

private:
    pid_t pid_ = -1;
    int pidFd_ = -1;  // readable once the program has ended
    int output_ = -1;
    std::optional<int> status_{};
};

// This process's environment with `settings` (NAME=value) replacing or adding entries and the
// names in `removed` taken out.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings,
                                         const std::vector<std::string>& removed = {});

}  // namespace noughts::testing
