// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/sound_scheduler.hpp"

#include <cassert>

namespace noughts {

SoundScheduler::SoundScheduler(int sampleRateHz, const Timing& timing)
    : timing_(timing), synth_(sampleRateHz) {}

std::int64_t SoundScheduler::FramesFor(PitDuration duration) const {
    return duration.count() * synth_.SampleRateHz() / pitFrequencyHz;
}

bool SoundScheduler::Realign(PitDuration start, std::int64_t currentFrame) {
    const bool drained = nextFrame_ <= currentFrame + FramesFor(timing_.minimumLead);
    if (!synth_.Idle() || (anchored_ && !drained)) {
        return false;
    }
    // Nothing sounds or waits to sound: the clocks are lined up afresh, so that the drift
    // between the page's clock and the sound card's never adds up.
    synth_.Reanchor(start);
    positionFine_ = start.count() * synth_.SampleRateHz();
    nextFrame_ = currentFrame + FramesFor(timing_.leadTime);
    anchored_ = true;
    toneEnd_.reset();
    pulledForward_ = PitDuration{0};
    return true;
}

SoundScheduler::Block SoundScheduler::Emit(std::int64_t currentFrame) {
    if (nextFrame_ < currentFrame + FramesFor(timing_.minimumLead)) {
        // The page fell behind the audio clock (the timers of a hidden tab run late): the rest
        // of the sound comes late, in its own time.
        nextFrame_ = currentFrame + FramesFor(timing_.leadTime);
    }
    const Block block{nextFrame_, samples_};
    const auto count = static_cast<std::int64_t>(samples_.size());
    nextFrame_ += count;
    positionFine_ += count * pitFrequencyHz;
    return block;
}

SoundScheduler::Block SoundScheduler::Queue(const Tone& tone, std::int64_t currentFrame) {
    Tone placed = tone;
    if (!Realign(tone.start, currentFrame)) {
        placed.start -= pulledForward_;
        if (toneEnd_ && placed.start > *toneEnd_ &&
            pulledForward_ + (placed.start - *toneEnd_) <= timing_.joinGap) {
            pulledForward_ += placed.start - *toneEnd_;
            placed.start = *toneEnd_;
        }
    }
    synth_.Queue(placed);
    toneEnd_ = placed.End();
    // The samples that end by the end of the tone; the one across it waits.
    const std::int64_t endFine = placed.End().count() * synth_.SampleRateHz();
    const std::int64_t whole =
        endFine > positionFine_ ? (endFine - positionFine_) / pitFrequencyHz : 0;
    samples_.resize(static_cast<std::size_t>(whole));
    synth_.Render(samples_);
    const Block block = Emit(currentFrame);
    unfinishedEnd_ = synth_.Idle() ? std::nullopt : std::optional{tone.End()};
    return block;
}

SoundScheduler::Block SoundScheduler::Alert(PitDuration now, std::int64_t currentFrame) {
    Realign(now, currentFrame);
    synth_.StartAlert(now);
    unfinishedEnd_ = now + alertLength;
    return Finish(currentFrame);
}

std::optional<PitDuration> SoundScheduler::FinishDue() const {
    if (!unfinishedEnd_) {
        return std::nullopt;
    }
    return *unfinishedEnd_ + timing_.finishDelay;
}

SoundScheduler::Block SoundScheduler::Finish(std::int64_t currentFrame) {
    if (!unfinishedEnd_) {
        return Block{};
    }
    unfinishedEnd_.reset();
    // Once a tone had to start late, the synthesiser alone knows where the sound ends: the
    // rest is rendered one sample at a time up to there.
    samples_.clear();
    std::int16_t sample = 0;
    while (!synth_.Idle()) {
        synth_.Render(std::span{&sample, 1});
        samples_.push_back(sample);
    }
    return Emit(currentFrame);
}

void SoundScheduler::Stop() {
    synth_.Stop();
    anchored_ = false;
    toneEnd_.reset();
    unfinishedEnd_.reset();
}

}  // namespace noughts
