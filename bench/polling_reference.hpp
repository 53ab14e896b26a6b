// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>

namespace noughts::bench {

struct PollingCost {
    std::chrono::nanoseconds cpu{0};
    std::chrono::nanoseconds wall{0};
};

// The reference for the idle figures: a child process waits for a key the way a loop that
// polls without blocking does, reading its terminal again and again with O_NONBLOCK until
// `duration` has passed. Returns the processor time it used and the time it ran.
PollingCost MeasurePollingLoop(std::chrono::milliseconds duration);

}  // namespace noughts::bench
