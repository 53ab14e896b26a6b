// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/web_speaker.hpp"

#include "console/browser/page.hpp"
#include "console/browser/worklet_timing.hpp"

namespace noughts {

SoundScheduler* WebSpeaker::Scheduler() {
    const int sampleRateHz = page::AudioSampleRateHz();
    if (sampleRateHz == 0) {
        // The context is not running (not started yet, or suspended by the browser): what was
        // scheduled is not heard, and the next sound lines the clocks up afresh.
        scheduler_.reset();
        return nullptr;
    }
    if (!scheduler_ || scheduler_->SampleRateHz() != sampleRateHz) {
        // A browser without AudioWorklet plays each block by itself at the frame it names, and
        // needs the lead; the worklet's queue needs none.
        queued_ = page::AudioQueued();
        scheduler_.emplace(sampleRateHz, queued_ ? workletTiming : SoundScheduler::scheduledTiming);
    }
    return &*scheduler_;
}

void WebSpeaker::Play(const SoundScheduler::Block& block, std::span<const std::int16_t> tail) {
    if (!block.samples.empty()) {
        page::PlaySamples(block.samples, block.startFrame, tail);
    }
}

void WebSpeaker::QueueTone(const Tone& tone) {
    if (SoundScheduler* scheduler = Scheduler()) {
        const std::int64_t frame = page::AudioFrame();
        const SoundScheduler::Block block = scheduler->Queue(tone, frame);
        if (queued_) {
            const std::vector<std::int16_t> tail = WorkletTail(*scheduler, frame);
            Play(block, tail);
        } else {
            Play(block);
        }
    }
}

bool WebSpeaker::Alert() {
    if (SoundScheduler* scheduler = Scheduler()) {
        Play(scheduler->Alert(clock_(), page::AudioFrame()));
    }
    return true;
}

void WebSpeaker::Stop() {
    if (scheduler_) {
        scheduler_->Stop();
    }
    page::StopSamples();
}

std::optional<PitDuration> WebSpeaker::FinishDue() const {
    return scheduler_ ? scheduler_->FinishDue() : std::nullopt;
}

void WebSpeaker::FinishIfDue() {
    const auto due = FinishDue();
    if (due && *due <= clock_()) {
        if (SoundScheduler* scheduler = Scheduler()) {
            const SoundScheduler::Block rest = scheduler->Finish(page::AudioFrame());
            // For the worklet, the rest is the tail that came with the last block.
            if (!queued_) {
                Play(rest);
            }
        }
    }
}

}  // namespace noughts
