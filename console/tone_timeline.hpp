// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

#include "console/pit_time.hpp"
#include "console/tone.hpp"

namespace noughts {

// Where the queued sound of the speaker ends, and the arithmetic of BASIC's SOUND: a length
// in clock ticks becomes a whole number of player periods, a frequency becomes the divisor of
// the timer clock. All times are on the platform clock.
class ToneTimeline {
public:
    // duration x 22, rounded, at most 65535: the length unit of the tone player.
    static int UnitsFor(float durationTicks);
    // u + u/2 player periods, at most 65535 of them.
    static PitDuration LengthFor(int units);
    // floor(1193180 / frequency), with the frequency kept within 37..32767 Hz.
    static std::int32_t DivisorFor(int frequencyHz);

    // When the last queued tone ends; at or before `now` the player is idle.
    PitDuration QueuedUntil() const { return queuedUntil_; }
    // The next tone: back to back with the queued sound (also when `now` is up to two player
    // periods past its end), or from `now` when the player has been idle longer.
    Tone Schedule(PitDuration now, int frequencyHz, int units);
    // Forgets the queued sound (the player was stopped at `now`).
    void Clear(PitDuration now) {
        queuedUntil_ = now;
        anyQueued_ = false;
    }

private:
    PitDuration queuedUntil_{0};
    bool anyQueued_ = false;  // false until the first tone, and again after a stop
};

}  // namespace noughts
