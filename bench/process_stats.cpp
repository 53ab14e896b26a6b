// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/process_stats.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace noughts::bench {

namespace {

// Turns the text files under /proc into processor time per thread and resident memory per process.
// The thread counts are running totals since each thread began, so a caller samples before and
// after a stretch of work, passes both lists to Difference and adds up the result. A thread whose
// figures cannot be read is left out of the list.
std::optional<ThreadSample> SampleThread(const std::filesystem::path& task) {
    ThreadSample sample;
    sample.tid = static_cast<pid_t>(std::stol(task.filename().string()));
    {
        std::ifstream comm(task / "comm");
        std::getline(comm, sample.name);
    }
    std::ifstream schedstat(task / "schedstat");
    long long runNs = 0;
    long long waitNs = 0;
    unsigned long long slices = 0;
    // All three numbers must parse, or the code falls through to stat. On that path runs stays 0,
    // since only schedstat gives it here.
    if (schedstat >> runNs >> waitNs >> slices) {
        sample.cpu = std::chrono::nanoseconds(runNs);
        sample.runs = slices;
        return sample;
    }
    // No scheduler statistics: fields 14 and 15 of stat, after the name in parentheses.
    std::ifstream statFile(task / "stat");
    std::string line;
    if (!std::getline(statFile, line)) {
        return std::nullopt;
    }
    // The name may itself hold blanks and parentheses, as in "7 (a) b) S 1", so the last ')' is
    // the one that ends it.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    // The text after ") " begins with the thread's state, which is field 3, hence the start of the
    // count.
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) {
            utime = std::stoll(field);
        } else if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // Multiplying first keeps the fraction of a second: 250 ticks at 100 a second give 2.5 s.
    sample.cpu = std::chrono::nanoseconds((utime + stime) * 1'000'000'000LL / ticksPerSecond);
    return sample;
}

}  // namespace

std::vector<ThreadSample> SampleThreads(pid_t pid) {
    std::vector<ThreadSample> threads;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error code, a process that does not exist gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        if (auto sample = SampleThread(entry.path())) {
            threads.push_back(*sample);
        }
    }
    return threads;
}

std::vector<ThreadSample> Difference(const std::vector<ThreadSample>& before,
                                     const std::vector<ThreadSample>& after) {
    std::vector<ThreadSample> used;
    // A copy, so the earlier totals can be taken off it: 8 ms after and 5 ms before leave 3 ms.
    // Threads that ended in between are not in the result.
    for (ThreadSample thread : after) {
        for (const ThreadSample& earlier : before) {
            if (earlier.tid == thread.tid) {
                thread.cpu -= earlier.cpu;
                thread.runs -= earlier.runs;
            }
        }
        used.push_back(thread);
    }
    return used;
}

std::chrono::nanoseconds TotalCpu(const std::vector<ThreadSample>& threads) {
    std::chrono::nanoseconds total{0};
    for (const ThreadSample& thread : threads) {
        total += thread.cpu;
    }
    return total;
}

std::uint64_t TotalRuns(const std::vector<ThreadSample>& threads) {
    std::uint64_t total = 0;
    for (const ThreadSample& thread : threads) {
        total += thread.runs;
    }
    return total;
}

std::optional<long> ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // stol skips the blanks before the number and stops at the unit after it.
            return std::stol(line.substr(6));
        }
    }
    // Reached when the file cannot be opened or has no such line, as for a kernel thread.
    return std::nullopt;
}

}  // namespace noughts::bench
