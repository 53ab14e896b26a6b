// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/tone_synth.hpp"

#include <algorithm>
#include <cassert>
#include <limits>

namespace noughts {
namespace {

// Turns queued tones and an alert into 16-bit samples by integrating a piecewise constant level
// over each sample's interval. RenderSample walks from one level change to the next, asking
// ToneSegment and AlertSegment for the level at an instant and how long it holds. Both move their
// wave state forward as they answer, so instants must never go back between calls. Queue and
// StartAlert fix start and end when called, using the shared lateness and render position.
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();

// Floor division, also for instants before the platform clock's zero.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    // Division truncates toward zero, so an inexact negative quotient is one too high: -7 / 2
    // gives -3, corrected to -4.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void ToneSynth::SquareWave::Begin(std::int32_t divisor, std::int64_t fineUnitsPerCount,
                                  std::int64_t atFine, int firstLevel) {
    // The halves add up to the divisor: 1491 gives 746 counts high and 745 low.
    highFine = (divisor + 1) / 2 * fineUnitsPerCount;
    lowFine = divisor / 2 * fineUnitsPerCount;
    level = firstLevel;
    halfEndFine = atFine + (level > 0 ? highFine : lowFine);
}

void ToneSynth::SquareWave::AdvanceTo(std::int64_t fine) {
    // A half excludes its end instant, so reaching the end exactly already flips the level.
    while (fine >= halfEndFine) {
        level = -level;
        halfEndFine += level > 0 ? highFine : lowFine;
    }
}

ToneSynth::ToneSynth(int sampleRateHz) : sampleRateHz_(sampleRateHz) {
    assert(sampleRateHz > 0);
    // Room for a phrase of a few dozen tones, so that queuing them, often on an audio thread,
    // does not allocate.
    tones_.reserve(64);
}

void ToneSynth::Queue(const Tone& tone) {
    // With a divisor of 0 both halves would be empty and AdvanceTo would loop forever.
    assert(tone.divisor >= 2);
    assert(tone.length.count() >= 0);
    std::int64_t startFine = tone.start.count() * sampleRateHz_ + lateFine_;
    std::int64_t earliestFine = positionFine_;
    if (head_ < tones_.size()) {
        earliestFine = std::max(earliestFine, tones_.back().endFine);
    }
    if (startFine < earliestFine) {
        // Only the shortfall is added, since startFine already includes earlier lateness. If a
        // start of 100 meets a position of 130, lateness grows by 30, and a tone asked for at 200
        // starts at 230.
        lateFine_ += earliestFine - startFine;
        startFine = earliestFine;
    }
    tones_.push_back({startFine, startFine + tone.length.count() * sampleRateHz_, tone.divisor});
}

void ToneSynth::StartAlert(PitDuration at) {
    alertOn_ = true;
    alertBegun_ = false;
    // Adding the lateness lets an alert asked for at a tone's nominal end wait for its moved end.
    alertStartFine_ = std::max(at.count() * sampleRateHz_ + lateFine_, positionFine_);
    alertEndFine_ = alertStartFine_ + alertLength.count() * sampleRateHz_;
}

void ToneSynth::Stop() {
    tones_.clear();
    head_ = 0;
    toneBegun_ = false;
    lastToneEndFine_ = -1;
    alertOn_ = false;
    lateFine_ = 0;
}

bool ToneSynth::Idle() const {
    // Ends never decrease along the queue, so the last tone decides. The position is compared too,
    // because head_ passes a tone ending on a sample boundary only when the next sample is
    // rendered.
    const bool tonesDone = head_ == tones_.size() || tones_.back().endFine <= positionFine_;
    const bool alertDone = !alertOn_ || alertEndFine_ <= positionFine_;
    return tonesDone && alertDone;
}

PitDuration ToneSynth::Position() const {
    return PitDuration{FloorDiv(positionFine_, sampleRateHz_)};
}

void ToneSynth::Reanchor(PitDuration instant) {
    assert(Idle());
    // Clears the lateness and the last tone's end, which belong to the old position.
    Stop();
    positionFine_ = instant.count() * sampleRateHz_;
}

ToneSynth::Segment ToneSynth::ToneSegment(std::int64_t fine) {
    while (head_ < tones_.size()) {
        const FineTone& tone = tones_[head_];
        if (fine >= tone.endFine) {
            if (toneBegun_) {
                // Applies an edge falling exactly on the tone's end, so the next tone inherits the
                // level after it. An empty tone never begins and leaves the remembered level
                // alone.
                toneWave_.AdvanceTo(tone.endFine);
                lastToneLevel_ = toneWave_.level;
                lastToneEndFine_ = tone.endFine;
            }
            toneBegun_ = false;
            ++head_;
            continue;
        }
        if (fine < tone.startFine) {
            return {0, tone.startFine, false};
        }
        if (!toneBegun_) {
            // A tone that follows another without a gap goes on from the level the speaker is
            // at, so that the change of pitch adds no edge of its own.
            const int firstLevel = lastToneEndFine_ == tone.startFine ? lastToneLevel_ : 1;
            toneWave_.Begin(tone.divisor, sampleRateHz_, tone.startFine, firstLevel);
            toneBegun_ = true;
        }
        toneWave_.AdvanceTo(fine);
        return {toneWave_.level, std::min(toneWave_.halfEndFine, tone.endFine), true};
    }
    return {0, never, false};
}

ToneSynth::Segment ToneSynth::AlertSegment(std::int64_t fine) {
    if (!alertOn_ || fine >= alertEndFine_) {
        alertOn_ = false;
        return {0, never, false};
    }
    if (fine < alertStartFine_) {
        return {0, alertStartFine_, false};
    }
    if (!alertBegun_) {
        alertWave_.Begin(alertDivisor, sampleRateHz_, alertStartFine_, 1);
        alertBegun_ = true;
    }
    alertWave_.AdvanceTo(fine);
    return {alertWave_.level, std::min(alertWave_.halfEndFine, alertEndFine_), true};
}

std::int16_t ToneSynth::RenderSample() {
    const std::int64_t endFine = positionFine_ + pitFrequencyHz;
    std::int64_t sumFine = 0;  // integral of the level over the sample
    std::int64_t fine = positionFine_;
    while (fine < endFine) {
        // Asked even while the alert sounds, so the tone's time runs on silently and it resumes in
        // phase, not where it was cut off.
        const Segment tone = ToneSegment(fine);
        const Segment alert = AlertSegment(fine);
        const int level = alert.sounding ? alert.level : tone.level;
        const std::int64_t untilFine = std::min({tone.untilFine, alert.untilFine, endFine});
        // A sample high for three quarters and low for one sums to half its length, giving 2500 at
        // amplitude 5000.
        sumFine += level * (untilFine - fine);
        fine = untilFine;
    }
    positionFine_ = endFine;
    // Round to nearest, symmetrically about zero.
    const std::int64_t scaled = sumFine * toneAmplitude;
    const std::int64_t half = pitFrequencyHz / 2;
    const std::int64_t value =
        scaled >= 0 ? (scaled + half) / pitFrequencyHz : -((-scaled + half) / pitFrequencyHz);
    return static_cast<std::int16_t>(value);
}

void ToneSynth::DropFinishedTones() {
    // Erasing once per block shifts the remaining tones once and keeps the vector's capacity.
    tones_.erase(tones_.begin(), tones_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
}

void ToneSynth::Render(std::span<std::int16_t> samples) {
    for (std::int16_t& sample : samples) {
        sample = RenderSample();
    }
    DropFinishedTones();
}

}  // namespace noughts
