// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

#include "console/time_of_day.hpp"

namespace noughts {

// BASIC's RND: a 24-bit linear congruential generator whose values are exact multiples of
// 2^-24, and its reseeding from the time of day (RANDOMIZE TIMER).
class RandomGenerator {
public:
    static constexpr std::uint32_t initialState = 0x050000;

    // Advances the state and returns it as a fraction 0 <= r < 1.
    float Next();
    // Replaces bits 8..23 of the state with a hash of the seconds since midnight; bits 0..7
    // keep their value.
    void Reseed(float secondsSinceMidnight);
    std::uint32_t State() const { return state_; }

    // The time of day as BASIC's TIMER gives it: seconds since midnight with hundredths,
    // rounded to single precision.
    static float SecondsSinceMidnight(const TimeOfDay& time);

private:
    std::uint32_t state_ = initialState;  // 24 bits
};

}  // namespace noughts
