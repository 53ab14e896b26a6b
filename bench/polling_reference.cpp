// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/polling_reference.hpp"

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace noughts::bench {

// Forks a child that spins on a non-blocking read of a new pseudo-terminal, while the parent
// sleeps in wait4 and takes the child's processor time from there. The parent holds the master end
// open until the child has ended and writes nothing to it, so the reads find no key and the loop
// runs its full duration.
PollingCost MeasurePollingLoop(std::chrono::milliseconds duration) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(master);
        // F_GETFL comes first so that the other status flags stay set. On a blocking descriptor
        // the first read would hang and the child would never look at its deadline.
        fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
        const auto end = std::chrono::steady_clock::now() + duration;
        char key = 0;
        // Deliberately busy: this is the cost that a blocking wait avoids.
        while (std::chrono::steady_clock::now() < end) {
            if (read(slave, &key, 1) == 1) {
                break;
            }
        }
        // _exit leaves without flushing the stdio buffers copied from the parent, whose text would
        // otherwise come out twice.
        _exit(0);
    }
    close(slave);
    int status = 0;
    rusage usage{};
    // Only an interrupting signal repeats the wait.
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    close(master);
    using std::chrono::microseconds;
    using std::chrono::seconds;
    // User and system time together: 1.9 s and 0.1 s make 2 s.
    const auto cpu = seconds(usage.ru_utime.tv_sec) + microseconds(usage.ru_utime.tv_usec) +
                     seconds(usage.ru_stime.tv_sec) + microseconds(usage.ru_stime.tv_usec);
    return PollingCost{std::chrono::duration_cast<std::chrono::nanoseconds>(cpu),
                       std::chrono::duration_cast<std::chrono::nanoseconds>(wall)};
}

}  // namespace noughts::bench
