// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace noughts::bench {

// A load on the machine for the sound measurements, made by child processes of the benchmark
// that run until the object goes (or the benchmark dies).
class CpuLoad {
public:
    enum class Kind {
        // Loops that only count: every core they take is busy all the time.
        busy,
        // Loops that map fresh memory, fill it and give it back, as fuzzers and compilers
        // do: page faults, memory bandwidth and work in the kernel besides the busy core.
        memory,
    };

    CpuLoad(Kind kind, int workers);
    ~CpuLoad();
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

    // "8 busy loops", "8 memory-heavy loops".
    static std::string Describe(Kind kind, int workers);

private:
    std::vector<pid_t> workers_;
};

}  // namespace noughts::bench
