// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "console/audio/sound_scheduler.hpp"
#include "console/pit_time.hpp"
#include "console/speaker.hpp"
#include "console/tone.hpp"

namespace noughts {

// The speaker of the browser platform: the synthesiser's samples, scheduled on the page's
// audio context. Until the first key has started the context, sound is dropped: the console
// keeps its timing all the same, so the game never waits for the audio.
class WebSpeaker final : public Speaker {
public:
    // `clock` reads the platform clock.
    explicit WebSpeaker(std::function<PitDuration()> clock) : clock_(std::move(clock)) {}

    void QueueTone(const Tone& tone) override;
    // The page's alert; true, as a page has no bell of its own to fall back on.
    bool Alert() override;
    void Stop() override;
    // The context is started by every key on the page's side.
    void Prepare() override {}

    // When FinishIfDue has work: the last sample of a phrase waits to be rendered.
    std::optional<PitDuration> FinishDue() const;
    void FinishIfDue();

private:
    // The scheduler for the running audio context, or none while there is no context.
    SoundScheduler* Scheduler();
    static void Play(const SoundScheduler::Block& block);

    std::function<PitDuration()> clock_;
    std::optional<SoundScheduler> scheduler_{};
};

}  // namespace noughts
