// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/sound_scheduler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/audio/tests/rendered_in_one_go.hpp"

namespace noughts {
namespace {

constexpr int sampleRateHz = 48000;
constexpr SoundScheduler::Timing timing = SoundScheduler::scheduledTiming;
constexpr double framesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;
// The computer's pair of tones: 523 Hz for 3 player periods, then 196 Hz for 16.
constexpr std::int32_t divisor523Hz = 2281;
constexpr std::int32_t divisor196Hz = 6087;

Tone MakeTone(PitDuration start, int periods, std::int32_t divisor) {
    return Tone{start, playerPeriod * periods, divisor};
}

// The blocks handed to the audio context, with a check that each one starts exactly where the
// one before ended.
class Schedule {
public:
    void Add(const SoundScheduler::Block& block) {
        if (block.samples.empty()) {
            return;
        }
        if (samples_.empty()) {
            firstFrame_ = block.startFrame;
        } else {
            EXPECT_EQ(block.startFrame, EndFrame()) << "a gap or an overlap between blocks";
        }
        samples_.insert(samples_.end(), block.samples.begin(), block.samples.end());
        ++blocks_;
    }
    std::int64_t FirstFrame() const { return firstFrame_; }
    std::int64_t EndFrame() const {
        return firstFrame_ + static_cast<std::int64_t>(samples_.size());
    }
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    int Blocks() const { return blocks_; }

private:
    std::int64_t firstFrame_ = 0;
    std::vector<std::int16_t> samples_{};
    int blocks_ = 0;
};

// Feeds `tones` to the scheduler the way the console hands them over: each one when the tone
// before it ends, `wakeLate` after it on both clocks; the last one is finished when due.
Schedule PlayPhrase(SoundScheduler& scheduler, const std::vector<Tone>& tones,
                    std::int64_t firstFrame, PitDuration wakeLate) {
    Schedule schedule;
    const PitDuration origin = tones.front().start;
    const auto frameAt = [&](PitDuration instant) {
        return firstFrame + static_cast<std::int64_t>((instant - origin).count() * framesPerCount);
    };
    for (const Tone& tone : tones) {
        const PitDuration now = tone.start + (tone.start == origin ? PitDuration{0} : wakeLate);
        schedule.Add(scheduler.Queue(tone, frameAt(now)));
    }
    const auto due = scheduler.FinishDue();
    EXPECT_TRUE(due.has_value());
    if (due) {
        schedule.Add(scheduler.Finish(frameAt(*due)));
    }
    EXPECT_FALSE(scheduler.FinishDue().has_value());
    return schedule;
}

TEST(SoundScheduler, APhrasePlaysAsOneStreamOfTheSynthesisersSamples) {
    const PitDuration start{1'000'000};
    const Tone high = MakeTone(start, 3, divisor523Hz);
    const std::vector<Tone> pair = {high, MakeTone(high.End(), 16, divisor196Hz)};
    std::vector<Tone> sweep;
    PitDuration at = start;
    // The sweep of a win: a rising and a falling tone at each of its 32 steps.
    for (int i = 1; i <= 32; ++i) {
        for (const int frequencyHz : {5 * i + 37, 160 - 5 * i + 37}) {
            sweep.push_back(
                MakeTone(at, 16, static_cast<std::int32_t>(pitFrequencyHz / frequencyHz)));
            at = sweep.back().End();
        }
    }
    // The console takes the next tone up to two player periods after the end of the last.
    for (const PitDuration wakeLate : {PitDuration{0}, PitDuration{1500}, playerPeriod * 2}) {
        for (const std::vector<Tone>* tones :
             {&pair, static_cast<const std::vector<Tone>*>(&sweep)}) {
            SoundScheduler scheduler(sampleRateHz, timing);
            const Schedule schedule = PlayPhrase(scheduler, *tones, 5000, wakeLate);
            const double lengthFrames = (tones->back().End() - start).count() * framesPerCount;
            // The sample across the end is the last one: partly sound, partly silence.
            EXPECT_EQ(schedule.Samples().size(), static_cast<std::size_t>(lengthFrames) + 1);
            EXPECT_EQ(schedule.Samples(),
                      test::RenderedInOneGo(*tones, schedule.Samples().size(), sampleRateHz))
                << tones->size() << " tones, woken " << wakeLate.count() << " counts late";
            EXPECT_EQ(schedule.Blocks(), static_cast<int>(tones->size()) + 1);
        }
    }
}

TEST(SoundScheduler, TonesThatComeALittleLateFollowWithoutAGapUpToTheJoinGapInAll) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const PitDuration ms{pitFrequencyHz / 1000};
    const Tone first = MakeTone(PitDuration{0}, 16, divisor523Hz);
    // The console's timeline: the second woken 8 ms late, the third back to back with it,
    // the fourth 8 ms late again, the fifth 13 ms late, which passes 20 ms in all.
    const Tone second = MakeTone(first.End() + 8 * ms, 16, divisor196Hz);
    const Tone third = MakeTone(second.End(), 16, divisor523Hz);
    const Tone fourth = MakeTone(third.End() + 8 * ms, 16, divisor196Hz);
    const Tone fifth = MakeTone(fourth.End() + 13 * ms, 3, divisor523Hz);
    Schedule schedule;
    std::int64_t frame = 0;
    for (const Tone& tone : {first, second, third, fourth, fifth}) {
        schedule.Add(scheduler.Queue(tone, frame));
        frame += 100;  // the audio clock moves on, but not past what is scheduled
    }
    schedule.Add(scheduler.Finish(frame));
    // How it sounds: the first four back to back, the fifth 13 ms after them, as the 4 ms
    // that the join gap had left were not enough to close its gap.
    std::vector<Tone> placed = {first};
    for (const Tone& tone : {second, third, fourth}) {
        placed.push_back(MakeTone(placed.back().End(), 16, tone.divisor));
    }
    placed.push_back(MakeTone(placed.back().End() + 13 * ms, 3, divisor523Hz));
    EXPECT_EQ(schedule.Samples(),
              test::RenderedInOneGo(placed, schedule.Samples().size(), sampleRateHz));
    EXPECT_EQ(
        schedule.Samples().size(),
        static_cast<std::size_t>((placed.back().End() - first.start).count() * framesPerCount) + 1);
}

// The pull-forward that closed a late tone's gap belongs to its phrase: once everything has
// been played and the clocks are lined up afresh, the next phrase's tones keep their places.
TEST(SoundScheduler, APhraseAfterAPulledTogetherOneIsPlacedAsTheConsoleHasIt) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const PitDuration ms{pitFrequencyHz / 1000};
    const Tone first = MakeTone(PitDuration{0}, 16, divisor523Hz);
    const Tone late = MakeTone(first.End() + 8 * ms, 16, divisor196Hz);
    scheduler.Queue(first, 0);
    scheduler.Queue(late, 100);
    scheduler.Finish(200);
    // Seconds later, a phrase with a tone after a short silence, handed over on time.
    const Tone high = MakeTone(late.End() + PitDuration{3 * pitFrequencyHz}, 3, divisor523Hz);
    const std::vector<Tone> phrase = {high, MakeTone(high.End() + 30 * ms, 16, divisor196Hz)};
    const Schedule schedule = PlayPhrase(scheduler, phrase, 10 * sampleRateHz, PitDuration{0});
    const double lengthFrames = (phrase.back().End() - high.start).count() * framesPerCount;
    EXPECT_EQ(schedule.Samples().size(), static_cast<std::size_t>(lengthFrames) + 1);
    EXPECT_EQ(schedule.Samples(),
              test::RenderedInOneGo(phrase, schedule.Samples().size(), sampleRateHz));
}

TEST(SoundScheduler, ABlockHoldsOnlyTheSamplesWhollyWithinTheSoundQueued) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const Tone tone = MakeTone(PitDuration{0}, 3, divisor523Hz);  // 247.2 samples long
    EXPECT_EQ(scheduler.Queue(tone, 0).samples.size(), 247u);
    EXPECT_EQ(scheduler.FinishDue(), tone.End() + timing.finishDelay);
    EXPECT_EQ(scheduler.Finish(1000).samples.size(), 1u);
    EXPECT_FALSE(scheduler.FinishDue().has_value());
    EXPECT_TRUE(scheduler.Finish(2000).samples.empty());
}

TEST(SoundScheduler, SoundIsScheduledTheLeadTimeAheadOfTheAudioClockAndRealignedWhenQuiet) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const double leadFrames = timing.leadTime.count() * framesPerCount;
    const Tone first = MakeTone(PitDuration{5'000'000}, 16, divisor196Hz);
    const auto firstBlock = scheduler.Queue(first, 10'000);
    EXPECT_NEAR(static_cast<double>(firstBlock.startFrame), 10'000 + leadFrames, 1.0);
    const std::int64_t firstEnd =
        firstBlock.startFrame + static_cast<std::int64_t>(firstBlock.samples.size());
    const auto tail = scheduler.Finish(firstEnd - 500);
    EXPECT_EQ(tail.startFrame, firstEnd);

    // A tone queued while the first still waits to be played follows on the same timeline,
    // wherever the audio clock stands: 30 ms after the first, as the platform clock says, the
    // silence between them included.
    const Tone soon =
        MakeTone(first.End() + PitDuration{pitFrequencyHz * 30 / 1000}, 16, divisor523Hz);
    const auto soonBlock = scheduler.Queue(soon, firstEnd - 400);
    EXPECT_EQ(soonBlock.startFrame, firstEnd + 1);
    const auto onset = std::find_if(soonBlock.samples.begin(), soonBlock.samples.end(),
                                    [](std::int16_t s) { return s != 0; });
    const double onsetFrame =
        static_cast<double>(soonBlock.startFrame + (onset - soonBlock.samples.begin()));
    EXPECT_NEAR(onsetFrame - static_cast<double>(firstBlock.startFrame),
                (soon.start - first.start).count() * framesPerCount, 1.0);
    scheduler.Finish(firstEnd);

    // Once everything has been played, the clocks are lined up afresh: the drift the sound
    // card's clock had meanwhile does not count.
    const Tone later = MakeTone(soon.End() + PitDuration{3 * pitFrequencyHz}, 16, divisor523Hz);
    const std::int64_t frameThen = firstEnd + 5 * sampleRateHz;
    EXPECT_NEAR(static_cast<double>(scheduler.Queue(later, frameThen).startFrame),
                static_cast<double>(frameThen) + leadFrames, 1.0);
}

TEST(SoundScheduler, SoundThatFellBehindTheAudioClockComesLateRatherThanInThePast) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const Tone first = MakeTone(PitDuration{0}, 16, divisor196Hz);
    const auto firstBlock = scheduler.Queue(first, 0);
    // The page's timers were held back (a hidden tab): the next tone comes when the audio
    // clock has gone past the end of what was scheduled.
    const std::int64_t lateFrame = firstBlock.startFrame + 5000;
    const auto next = scheduler.Queue(MakeTone(first.End(), 16, divisor523Hz), lateFrame);
    EXPECT_NEAR(static_cast<double>(next.startFrame),
                static_cast<double>(lateFrame) + timing.leadTime.count() * framesPerCount, 1.0);
    EXPECT_FALSE(next.samples.empty());
}

TEST(SoundScheduler, ABlockDueSoonerThanTheMinimumLeadIsMovedAheadByTheLeadTime) {
    const auto minimumLeadFrames =
        static_cast<std::int64_t>(timing.minimumLead.count() * framesPerCount);
    const double leadFrames = timing.leadTime.count() * framesPerCount;
    struct Case {
        std::int64_t aheadFrames;  // how far the next block would start after the audio clock
        bool moved;
    };
    const Case cases[] = {
        {-5000, true},
        {0, true},
        {1, true},
        {minimumLeadFrames - 1, true},
        {minimumLeadFrames + 1, false},
        {1000, false},
    };
    for (const Case& c : cases) {
        SoundScheduler scheduler(sampleRateHz, timing);
        const Tone first = MakeTone(PitDuration{0}, 16, divisor196Hz);
        const auto firstBlock = scheduler.Queue(first, 0);
        const std::int64_t nextFrame =
            firstBlock.startFrame + static_cast<std::int64_t>(firstBlock.samples.size());
        const std::int64_t clockFrame = nextFrame - c.aheadFrames;
        const auto next = scheduler.Queue(MakeTone(first.End(), 16, divisor523Hz), clockFrame);
        if (c.moved) {
            EXPECT_NEAR(static_cast<double>(next.startFrame),
                        static_cast<double>(clockFrame) + leadFrames, 1.0)
                << c.aheadFrames << " frames ahead";
        } else {
            EXPECT_EQ(next.startFrame, nextFrame) << c.aheadFrames << " frames ahead";
        }
    }
}

TEST(SoundScheduler, AStopDropsTheSoundAndTheNextToneLinesTheClocksUpAgain) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const Tone first = MakeTone(PitDuration{0}, 16, divisor196Hz);
    const auto firstBlock = scheduler.Queue(first, 0);
    scheduler.Stop();
    EXPECT_FALSE(scheduler.FinishDue().has_value());
    const auto next = scheduler.Queue(MakeTone(first.End(), 16, divisor523Hz), 100);
    EXPECT_NEAR(static_cast<double>(next.startFrame),
                100 + timing.leadTime.count() * framesPerCount, 1.0);
    EXPECT_LT(next.startFrame,
              firstBlock.startFrame + static_cast<std::int64_t>(firstBlock.samples.size()));
}

TEST(SoundScheduler, TheAlertIsRenderedWholeAtOnce) {
    SoundScheduler scheduler(sampleRateHz, timing);
    const auto block = scheduler.Alert(PitDuration{123'456}, 0);
    const double alertFrames = alertLength.count() * framesPerCount;  // 12000
    EXPECT_GE(static_cast<double>(block.samples.size()), alertFrames);
    EXPECT_LE(static_cast<double>(block.samples.size()), alertFrames + 1);
    EXPECT_TRUE(std::any_of(block.samples.begin(), block.samples.end(),
                            [](std::int16_t s) { return s != 0; }));
    EXPECT_FALSE(scheduler.FinishDue().has_value());
}

}  // namespace
}  // namespace noughts
