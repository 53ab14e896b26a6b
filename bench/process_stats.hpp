// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace noughts::bench {

// What the kernel has counted for one thread of a process.
struct ThreadSample {
    pid_t tid = 0;
    std::string name;
    std::chrono::nanoseconds cpu{0};  // time on a processor, user and system
    std::uint64_t runs = 0;           // times it was put on a processor: its wake-ups
};

// Every thread of `pid` now, from /proc: the scheduler's own nanosecond run time where the
// kernel keeps it (schedstat), else user plus system time in clock ticks.
std::vector<ThreadSample> SampleThreads(pid_t pid);

// Per thread, what it used between two samples; threads present in `after` only count whole.
std::vector<ThreadSample> Difference(const std::vector<ThreadSample>& before,
                                     const std::vector<ThreadSample>& after);

std::chrono::nanoseconds TotalCpu(const std::vector<ThreadSample>& threads);
std::uint64_t TotalRuns(const std::vector<ThreadSample>& threads);

// VmRSS of `pid` in KiB.
std::optional<long> ResidentKiB(pid_t pid);

}  // namespace noughts::bench
