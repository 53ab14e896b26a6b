// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>
#include <utility>

#include "console/speaker.hpp"

namespace noughts {

// The terminal's sound output: the speaker's, and where that has no audio output for the
// alert, the terminal's own bell in its place.
class BellSpeaker final : public Speaker {
public:
    BellSpeaker(Speaker& speaker, std::function<void()> ringBell)
        : speaker_(speaker), ringBell_(std::move(ringBell)) {}

    void QueueTone(const Tone& tone) override { speaker_.QueueTone(tone); }
    void Stop() override { speaker_.Stop(); }
    bool Alert() override {
        if (!speaker_.Alert()) {
            ringBell_();
        }
        return true;
    }
    void Prepare() override { speaker_.Prepare(); }

private:
    Speaker& speaker_;
    std::function<void()> ringBell_;
};

}  // namespace noughts
