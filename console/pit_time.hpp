// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstdint>

namespace noughts {

// The console measures time in counts of the PC's programmable interval timer input clock
// (1193180 Hz). Every tone length and the clock tick are whole numbers of counts, so tones
// scheduled back to back never drift apart through rounding.
inline constexpr std::int64_t pitFrequencyHz = 1193180;
using PitDuration = std::chrono::duration<std::int64_t, std::ratio<1, pitFrequencyHz>>;

// One step of the tone player: 2048 counts, about 1.7164 ms.
inline constexpr PitDuration playerPeriod{2048};
// The BIOS clock tick, the unit of tone lengths: 65536 counts, about 54.925 ms.
inline constexpr PitDuration clockTick{65536};

// Converts to nanoseconds, rounding up, so that a wait never ends before its deadline.
constexpr std::chrono::nanoseconds ToNanosecondsCeil(PitDuration d) {
    __extension__ const __int128 counts = d.count();
    __extension__ const __int128 ns =
        (counts * 1'000'000'000 + (pitFrequencyHz - 1)) / pitFrequencyHz;
    return std::chrono::nanoseconds{static_cast<std::int64_t>(ns)};
}

// Converts from nanoseconds, rounding down.
constexpr PitDuration FromNanoseconds(std::chrono::nanoseconds d) {
    __extension__ const __int128 ns = d.count();
    return PitDuration{static_cast<std::int64_t>(ns * pitFrequencyHz / 1'000'000'000)};
}

// Converts from nanoseconds, rounding up, so that a wake at the time given never comes before
// the moment it is for (a change of the blink phase, the end of an escape sequence).
constexpr PitDuration FromNanosecondsCeil(std::chrono::nanoseconds d) {
    __extension__ const __int128 ns = d.count();
    return PitDuration{
        static_cast<std::int64_t>((ns * pitFrequencyHz + 999'999'999) / 1'000'000'000)};
}

}  // namespace noughts
