// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/tone_timeline.hpp"

#include <algorithm>
#include <cmath>

namespace noughts {

namespace {
constexpr int maxUnits = 65535;
constexpr int maxPeriods = 65535;
constexpr int lowestFrequencyHz = 37;
constexpr int highestFrequencyHz = 32767;
}  // namespace

int ToneTimeline::UnitsFor(float durationTicks) {
    const double units = std::floor(static_cast<double>(durationTicks) * 22.0 + 0.5);
    if (!(units > 0.0)) {
        return 0;
    }
    return units >= maxUnits ? maxUnits : static_cast<int>(units);
}

PitDuration ToneTimeline::LengthFor(int units) {
    const int periods = std::min(units + units / 2, maxPeriods);
    return playerPeriod * periods;
}

std::int32_t ToneTimeline::DivisorFor(int frequencyHz) {
    const int clamped = std::clamp(frequencyHz, lowestFrequencyHz, highestFrequencyHz);
    return static_cast<std::int32_t>(pitFrequencyHz / clamped);
}

Tone ToneTimeline::Schedule(PitDuration now, int frequencyHz, int units) {
    // The player picks up its next tone while less than two of its periods remain of the one
    // before, so a tone asked for that soon after the end of the queued sound still follows
    // it without a gap: the few microseconds by which a waiting program wakes late never
    // shift the sound, and a sweep of tones keeps its exact length.
    const bool followsQueuedSound = anyQueued_ && now <= queuedUntil_ + playerPeriod * 2;
    const PitDuration start = followsQueuedSound ? queuedUntil_ : now;
    const Tone tone{start, LengthFor(units), DivisorFor(frequencyHz)};
    queuedUntil_ = tone.End();
    anyQueued_ = true;
    return tone;
}

}  // namespace noughts
