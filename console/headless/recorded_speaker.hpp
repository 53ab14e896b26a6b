// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <vector>

#include "console/pit_time.hpp"
#include "console/speaker.hpp"

namespace noughts {

// The speaker of the headless platform: sounds nothing and records every call with the time
// of the clock it is given.
class RecordedSpeaker final : public Speaker {
public:
    explicit RecordedSpeaker(const PitDuration& clock) : clock_(clock) {}

    void QueueTone(const Tone& tone) override {
        tones_.push_back(tone);
        handovers_.push_back(clock_);
    }
    void Stop() override { stops_.push_back(clock_); }
    bool Alert() override {
        alerts_.push_back(clock_);
        return true;
    }
    void Prepare() override {}

    const std::vector<Tone>& Tones() const { return tones_; }
    // The clock time at which each tone was queued.
    const std::vector<PitDuration>& Handovers() const { return handovers_; }
    const std::vector<PitDuration>& Alerts() const { return alerts_; }
    const std::vector<PitDuration>& Stops() const { return stops_; }

private:
    const PitDuration& clock_;
    std::vector<Tone> tones_{};
    std::vector<PitDuration> handovers_{};
    std::vector<PitDuration> alerts_{};
    std::vector<PitDuration> stops_{};
};

}  // namespace noughts
