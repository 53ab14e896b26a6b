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
    const Tone tone{std::max(now, queuedUntil_), LengthFor(units), DivisorFor(frequencyHz)};
    queuedUntil_ = tone.End();
    return tone;
}

}  // namespace noughts
