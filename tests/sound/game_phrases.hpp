// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <vector>

namespace noughts::testing {

// A tone as the console queues it: the timer divisor of its frequency and its length in
// timer counts.
struct ExpectedTone {
    std::int32_t divisor = 0;
    std::int64_t lengthCounts = 0;
};

// The computer's move: 523 Hz for 3 player periods, then 196 Hz for 16.
std::vector<ExpectedTone> ComputerMoveTones();
// The win display: 64 tones of 16 player periods, 42 Hz rising by 5 Hz a step while 192 Hz
// falls by 5 Hz, the two taking turns.
std::vector<ExpectedTone> WinSweepTones();
// The beep: 800 Hz for a quarter of a second.
ExpectedTone AlertTone();

}  // namespace noughts::testing
