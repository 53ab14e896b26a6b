// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/pit_time.hpp"
#include "console/tone.hpp"

namespace noughts {

// The alert: a tone of its own, like the PC's BASIC BEEP (800 Hz for a quarter of a second).
inline constexpr std::int32_t alertDivisor = 1491;             // 800.25 Hz
inline constexpr PitDuration alertLength{pitFrequencyHz / 4};  // 0.25 s

// Peak sample value of the square wave, about a sixth of full scale.
inline constexpr std::int16_t toneAmplitude = 5000;

// Renders the speaker's square waves as signed 16-bit mono samples.
//
// Time runs in fine units of 1 / (pitFrequencyHz * sampleRateHz) s, so that both a timer count
// (sampleRateHz fine units) and an output sample (pitFrequencyHz fine units) are whole numbers
// of them. Tone edges and sample boundaries are therefore exact and a long session never
// drifts. Each sample is the average of the wave over its interval, which keeps the edges
// sharp while placing them to a fraction of a sample.
//
// Not thread-safe: one thread queues and renders.
class ToneSynth {
public:
    explicit ToneSynth(int sampleRateHz);

    int SampleRateHz() const { return sampleRateHz_; }

    // Queues `tone` (in order, after the tones already queued). A tone whose start has
    // already been rendered, or that would overlap the one before, starts later instead, and
    // every tone queued after it moves by the same amount: tones always keep their lengths and
    // their order, and back-to-back tones stay back to back.
    void Queue(const Tone& tone);
    // Starts the alert at `at` (or at once, when `at` has been rendered already), cutting off
    // an alert still sounding. While it sounds it takes the place of the tones.
    void StartAlert(PitDuration at);
    // Silences everything from the next sample on and drops the queued tones.
    void Stop();

    // True when no tone is queued or sounding and no alert sounds.
    bool Idle() const;
    // The instant of the next sample, rounded down to a timer count.
    PitDuration Position() const;
    // Places the next sample at `instant`. Only while idle, so that no tone moves; it also
    // forgets how late earlier tones were started.
    void Reanchor(PitDuration instant);

    // Renders the next samples.
    void Render(std::span<std::int16_t> samples);

private:
    struct FineTone {
        std::int64_t startFine = 0;
        std::int64_t endFine = 0;
        std::int32_t divisor = 0;
    };

    // One square wave on the timer's output: with an odd divisor the high half lasts one count
    // longer than the low half, as on the PC's timer in square-wave mode.
    struct SquareWave {
        std::int64_t highFine = 0;
        std::int64_t lowFine = 0;
        std::int64_t halfEndFine = 0;  // end of the half cycle sounding
        int level = 1;                 // +1 high, -1 low

        void Begin(std::int32_t divisor, std::int64_t fineUnitsPerCount, std::int64_t atFine,
                   int firstLevel);
        void AdvanceTo(std::int64_t fine);
    };

    // The signal is constant at `level` (-1, 0 or +1) until `untilFine`.
    struct Segment {
        int level = 0;
        std::int64_t untilFine = 0;
        bool sounding = false;
    };

    Segment ToneSegment(std::int64_t fine);
    Segment AlertSegment(std::int64_t fine);
    std::int16_t RenderSample();
    void DropFinishedTones();

    std::int64_t sampleRateHz_ = 0;
    std::int64_t positionFine_ = 0;  // start of the next sample
    std::int64_t lateFine_ = 0;      // how much later than asked the queued tones sound

    std::vector<FineTone> tones_;
    std::size_t head_ = 0;  // first tone not yet finished
    bool toneBegun_ = false;
    SquareWave toneWave_;
    std::int64_t lastToneEndFine_ = -1;
    int lastToneLevel_ = 1;

    bool alertOn_ = false;
    std::int64_t alertStartFine_ = 0;
    std::int64_t alertEndFine_ = 0;
    bool alertBegun_ = false;
    SquareWave alertWave_;
};

}  // namespace noughts
