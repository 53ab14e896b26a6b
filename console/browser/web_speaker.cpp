// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/web_speaker.hpp"

#include "console/browser/page.hpp"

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
        scheduler_.emplace(sampleRateHz, SoundScheduler::scheduledTiming);
    }
    return &*scheduler_;
}

void WebSpeaker::Play(const SoundScheduler::Block& block) {
    if (!block.samples.empty()) {
        page::PlaySamples(block.samples, block.startFrame);
    }
}

void WebSpeaker::QueueTone(const Tone& tone) {
    if (SoundScheduler* scheduler = Scheduler()) {
        Play(scheduler->Queue(tone, page::AudioFrame()));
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
            Play(scheduler->Finish(page::AudioFrame()));
        }
    }
}

}  // namespace noughts
