// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

#include "console/pit_time.hpp"

namespace noughts {

// One square-wave tone on the console's clock. The speaker hardware divides the timer clock
// by a whole number, so the sounding frequency is pitFrequencyHz / divisor, not the requested
// frequency (523 Hz sounds as 523.1 Hz).
struct Tone {
    PitDuration start{0};   // when the tone begins, on the platform clock
    PitDuration length{0};  // a whole number of player periods
    std::int32_t divisor = 0;

    constexpr PitDuration End() const { return start + length; }
    constexpr double FrequencyHz() const {
        return static_cast<double>(pitFrequencyHz) / static_cast<double>(divisor);
    }
    friend constexpr bool operator==(const Tone&, const Tone&) = default;
};

}  // namespace noughts
