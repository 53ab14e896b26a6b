// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "console/audio/sound_scheduler.hpp"
#include "console/pit_time.hpp"
#include "console/speaker.hpp"
#include "console/tone.hpp"

namespace noughts {

// The speaker of the browser platform: the synthesiser's samples, scheduled on the page's
// audio context and played by the speaker's worklet on the audio thread (or, in a browser
// without AudioWorklet, each block by itself at its frame). Until the first key has started the
// context, sound is dropped: the console keeps its timing all the same, so the game never waits for
// the audio.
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
    // `tail`: what the worklet plays after the block when nothing follows it.
    static void Play(const SoundScheduler::Block& block, std::span<const std::int16_t> tail = {});

    std::function<PitDuration()> clock_;
    std::optional<SoundScheduler> scheduler_{};
    // Whether the scheduler places its blocks for the worklet's queue.
    bool queued_ = false;
};

}  // namespace noughts
