// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "console/browser/sound_scheduler.hpp"
#include "console/pit_time.hpp"
#include "console/tone.hpp"

namespace noughts {

// The speaker of the browser platform: the synthesiser's samples, scheduled on the page's
// audio context. Until the first key has started the context, sound is dropped: the console
// keeps its timing all the same, so the game never waits for the audio.
class WebSpeaker {
public:
    void QueueTone(const Tone& tone);
    void Alert(PitDuration now);
    void Stop();
    // When FinishIfDue has work: the last sample of a phrase waits to be rendered.
    std::optional<PitDuration> FinishDue() const;
    void FinishIfDue(PitDuration now);

private:
    // The scheduler for the running audio context, or none while there is no context.
    SoundScheduler* Scheduler();
    static void Play(const SoundScheduler::Block& block);

    std::optional<SoundScheduler> scheduler_{};
};

}  // namespace noughts
