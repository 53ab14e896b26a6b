// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "console/pit_time.hpp"
#include "console/tone.hpp"

namespace noughts {

// Turns the console's tones into blocks of samples placed on an audio output's clock, which
// counts sample frames since the output started: the page's audio context, or a sound
// server's stream, whose frames go by as it plays.
//
// Every block starts exactly where the one before ended, so that a phrase plays as one
// unbroken stream of the synthesiser's samples: tone edges stay where the synthesiser put
// them, to a fraction of a sample. A block holds only the samples that lie wholly within the
// sound queued so far; the sample across the end of the sound waits for the tone that follows
// it, or for Finish when none does.
//
// The platform clock and the audio clock are lined up whenever nothing sounds or waits to
// sound, the timing's `leadTime` ahead of the audio clock, so that a tone handed over at its start
// time is scheduled before it is due. While a phrase sounds only the sample count moves it on, so
// that the tones keep their exact lengths.
//
// The console hands a tone over when the one before it has ended, and it follows that one
// without a gap when the program woke in time, within two player periods. Timers wake later
// than that now and then: a page's after a key, as the browser holds them back until it has
// rendered a frame, and any program's on a busy machine. A tone that starts less than the
// timing's `joinGap` after the sound before it, all such
// delays of a phrase together, follows it without a gap all the same, and the tones after it
// keep their places behind it: the phrase sounds unbroken, a little earlier than the console's
// clock has it.
class SoundScheduler {
public:
    // How the blocks are placed against the output's clock.
    struct Timing {
        // How far ahead of the audio clock sound is scheduled when the clocks are lined up:
        // more than a tone can be pulled forward and than Finish comes after the end of the
        // sound, with room for the audio thread to move on while a block is handed over.
        PitDuration leadTime{0};
        // A block due sooner than this after the audio clock is too late to start in time.
        PitDuration minimumLead{0};
        // The most by which the tones of a phrase are pulled forward to close the gaps that
        // late timers leave.
        PitDuration joinGap{0};
        // How long after the end of the sound Finish is due: later than a tone that would
        // still join it can come, well before its last sample is played.
        PitDuration finishDelay{0};
    };

    // For an output that plays each block at the frame it names (the page's audio context):
    // a lead of 60 ms, and a join across a frame of the display and more.
    static constexpr Timing scheduledTiming{
        .leadTime = PitDuration{pitFrequencyHz * 60 / 1000},
        .minimumLead = PitDuration{pitFrequencyHz * 5 / 1000},
        .joinGap = PitDuration{pitFrequencyHz * 20 / 1000},
        .finishDelay = PitDuration{pitFrequencyHz * 25 / 1000},
    };

    // Samples to play from `startFrame` on, the first at that frame.
    struct Block {
        std::int64_t startFrame = 0;
        std::span<const std::int16_t> samples{};
    };

    SoundScheduler(int sampleRateHz, const Timing& timing);

    int SampleRateHz() const { return synth_.SampleRateHz(); }

    // Every call is told the audio clock's `currentFrame` and returns the block to schedule
    // (empty when there is nothing new to play). A block's samples stay valid until the next
    // call.

    // Queues `tone` and renders what of it can be rendered yet.
    Block Queue(const Tone& tone, std::int64_t currentFrame);
    // Renders the console's alert, sounding from `now`, whole.
    Block Alert(PitDuration now, std::int64_t currentFrame);
    // When Finish is due, while the last sample of the sound waits to be rendered.
    std::optional<PitDuration> FinishDue() const;
    // Renders the rest of the sound, its last partly covered sample included.
    Block Finish(std::int64_t currentFrame);
    // Drops the sound; the next tone lines the clocks up afresh.
    void Stop();

private:
    // Lines the clocks up, at `start`, when nothing sounds or waits to sound; returns whether
    // it did.
    bool Realign(PitDuration start, std::int64_t currentFrame);
    // The block of the samples just rendered; moves the synthesiser's position on.
    Block Emit(std::int64_t currentFrame);
    std::int64_t FramesFor(PitDuration duration) const;

    Timing timing_;
    ToneSynth synth_;
    bool anchored_ = false;
    // The synthesiser's next sample: its instant in fine units (see ToneSynth) and its frame.
    std::int64_t positionFine_ = 0;
    std::int64_t nextFrame_ = 0;
    // Where the last tone ends on the synthesiser's timeline, and how far the tones of this
    // phrase have been pulled forward on it.
    std::optional<PitDuration> toneEnd_{};
    PitDuration pulledForward_{0};
    // The end of the queued sound on the platform clock, while its last sample is not rendered.
    std::optional<PitDuration> unfinishedEnd_{};
    std::vector<std::int16_t> samples_{};
};

}  // namespace noughts
