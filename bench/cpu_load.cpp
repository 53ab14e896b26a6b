// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/cpu_load.hpp"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace noughts::bench {

namespace {

[[noreturn]] void Busy() {
    // volatile obliges the compiler to perform each read and write, so the loop can't be optimized
    // away.
    volatile unsigned long count = 0;
    for (;;) {
        count = count + 1;
    }
}

[[noreturn]] void MemoryHeavy() {
    constexpr std::size_t bytes = std::size_t{64} << 20;
    for (unsigned char value = 0;; ++value) {
        void* block =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without memory the worker still loads its core; Busy doesn't return.
        if (block == MAP_FAILED) {
            Busy();
        }
        // Writing is what makes the kernel supply the pages; a mapping alone mostly reserves
        // addresses.
        std::memset(block, value, bytes);
        munmap(block, bytes);
    }
}

}  // namespace

CpuLoad::CpuLoad(Kind kind, int workers) {
    // Taken before the first fork, so that each child has the real parent to compare with.
    const pid_t parent = getpid();
    for (int i = 0; i < workers; ++i) {
        const pid_t pid = fork();
        if (pid < 0) {
            throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
        }
        if (pid == 0) {
            // A load outlives no benchmark.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have died before prctl took effect, and then no signal would come. A
            // changed parent process gives that away, and _exit leaves without running the exit
            // handlers inherited from the benchmark.
            if (getppid() != parent) {
                _exit(0);
            }
            if (kind == Kind::busy) {
                Busy();
            }
            MemoryHeavy();
        }
        workers_.push_back(pid);
    }
}

CpuLoad::~CpuLoad() {
    // The workers loop forever, so they must be killed before the wait. Signalling them all first
    // lets them end together; waitpid then reaps them, leaving no zombies.
    for (const pid_t pid : workers_) {
        kill(pid, SIGKILL);
    }
    for (const pid_t pid : workers_) {
        waitpid(pid, nullptr, 0);
    }
}

std::string CpuLoad::Describe(Kind kind, int workers) {
    return std::to_string(workers) + (kind == Kind::busy ? " busy loops" : " memory-heavy loops");
}

}  // namespace noughts::bench
