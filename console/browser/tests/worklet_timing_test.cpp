// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/worklet_timing.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/audio/tests/rendered_in_one_go.hpp"
#include "console/audio/tone_synth.hpp"

namespace noughts {
namespace {

constexpr int sampleRateHz = 48000;
constexpr double framesPerCount = static_cast<double>(sampleRateHz) / pitFrequencyHz;
constexpr std::int32_t divisor523Hz = 2281;
constexpr std::int32_t divisor196Hz = 6087;
constexpr PitDuration ms{pitFrequencyHz / 1000};

Tone MakeTone(PitDuration start, int periods, std::int32_t divisor) {
    return Tone{start, playerPeriod * periods, divisor};
}

// The blocks as the worklet hears them while its queue holds sound: each at its frame.
struct Heard {
    std::int64_t firstFrame = 0;
    std::vector<std::int16_t> samples{};
    bool contiguous = true;

    void Add(const SoundScheduler::Block& block) {
        if (block.samples.empty()) {
            return;
        }
        if (samples.empty()) {
            firstFrame = block.startFrame;
        } else if (block.startFrame != firstFrame + static_cast<std::int64_t>(samples.size())) {
            contiguous = false;
        }
        samples.insert(samples.end(), block.samples.begin(), block.samples.end());
    }
};

std::vector<Tone> Sweep(PitDuration start) {
    std::vector<Tone> sweep;
    for (int i = 1; i <= 32; ++i) {
        for (const int frequencyHz : {5 * i + 37, 160 - 5 * i + 37}) {
            sweep.push_back(
                MakeTone(start, 16, static_cast<std::int32_t>(pitFrequencyHz / frequencyHz)));
            start = sweep.back().End();
        }
    }
    return sweep;
}

// Hands `tones` over the way the console does: the first two at once, every later one when the
// tone two before it has ended, `wakeLate` after that on both clocks, the audio clock standing
// at `firstFrame` when the first comes, and `clockAhead` frames further on at every later one,
// as a clock read on the main thread moves by a whole callback of the audio thread at a time.
// What the worklet plays: the blocks, and the tail of the
// last when nothing follows it; the finish that comes later renders that tail again.
struct Played {
    Heard heard;
    std::vector<std::int16_t> tail{};
    std::vector<std::int16_t> finished{};
};

Played PlayAsTheConsole(const std::vector<Tone>& tones, std::int64_t firstFrame,
                        PitDuration wakeLate, std::int64_t clockAhead = 0) {
    SoundScheduler scheduler(sampleRateHz, workletTiming);
    const PitDuration origin = tones.front().start;
    const auto frameAt = [&](PitDuration instant) {
        return firstFrame + static_cast<std::int64_t>((instant - origin).count() * framesPerCount);
    };
    Played played;
    for (std::size_t t = 0; t < tones.size(); ++t) {
        const PitDuration now = t < 2 ? origin : tones[t - 2].End() + wakeLate;
        const std::int64_t clock = frameAt(now) + (t == 0 ? 0 : clockAhead);
        played.heard.Add(scheduler.Queue(tones[t], clock));
        played.tail = WorkletTail(scheduler, clock);
    }
    const auto due = scheduler.FinishDue();
    EXPECT_TRUE(due.has_value());
    const auto rest = scheduler.Finish(frameAt(due.value_or(PitDuration{0})));
    played.finished.assign(rest.samples.begin(), rest.samples.end());
    played.heard.samples.insert(played.heard.samples.end(), played.tail.begin(), played.tail.end());
    return played;
}

TEST(WorkletTiming, APhraseStartsWhereTheAudioClockStandsAndPlaysAsOneStream) {
    const PitDuration start{2'000'000};
    const Tone high = MakeTone(start, 3, divisor523Hz);
    const std::vector<Tone> pair = {high, MakeTone(high.End(), 16, divisor196Hz)};
    const std::vector<Tone> sweep = Sweep(start);
    struct Case {
        const std::vector<Tone>* tones;
        PitDuration wakeLate;
        std::int64_t clockAhead;
    };
    // Woken in time, a little late, and late by most of a tone of the sweep (27.5 ms); the
    // pair with the audio clock a callback of 10 ms further on at its second tone than at its
    // first, though both come at once, past the end of the first (5 ms).
    const Case cases[] = {
        {&pair, PitDuration{0}, 0},  {&pair, PitDuration{0}, sampleRateHz / 100},
        {&sweep, PitDuration{0}, 0}, {&sweep, 3 * ms, 0},
        {&sweep, 12 * ms, 0},        {&sweep, PitDuration{0}, sampleRateHz / 100},
    };
    for (const Case& c : cases) {
        const Played played = PlayAsTheConsole(*c.tones, 7000, c.wakeLate, c.clockAhead);
        const double lengthFrames = (c.tones->back().End() - start).count() * framesPerCount;
        EXPECT_EQ(played.heard.firstFrame, 7000) << "a lead before the first sample";
        EXPECT_TRUE(played.heard.contiguous)
            << c.tones->size() << " tones, the clock " << c.clockAhead << " frames ahead";
        EXPECT_EQ(played.heard.samples.size(), static_cast<std::size_t>(lengthFrames) + 1);
        EXPECT_EQ(played.heard.samples,
                  test::RenderedInOneGo(*c.tones, played.heard.samples.size(), sampleRateHz))
            << c.tones->size() << " tones, woken " << c.wakeLate.count() << " counts late";
    }
}

TEST(WorkletTiming, TheTailIsWhatTheFinishRendersAndLeavesTheSchedulerAsItWas) {
    const PitDuration start{1'000'000};
    for (const PitDuration wakeLate : {PitDuration{0}, 5 * ms}) {
        const Played played = PlayAsTheConsole(Sweep(start), 0, wakeLate);
        EXPECT_EQ(played.tail.size(), 1u);
        EXPECT_EQ(played.tail, played.finished);
    }
}

TEST(WorkletTiming, AToneAfterThePhraseHasEndedStartsAtOnceWithoutASilenceBefore) {
    SoundScheduler scheduler(sampleRateHz, workletTiming);
    const Tone first = MakeTone(PitDuration{0}, 16, divisor196Hz);
    Heard heard;
    heard.Add(scheduler.Queue(first, 1000));
    heard.Add(scheduler.Finish(1000));
    const std::int64_t end = 1000 + static_cast<std::int64_t>(heard.samples.size());
    // 40 ms after the end of the first, as the clocks say.
    const Tone later = MakeTone(first.End() + 40 * ms, 16, divisor523Hz);
    const std::int64_t clock = end + sampleRateHz * 40 / 1000;
    const auto block = scheduler.Queue(later, clock);
    EXPECT_EQ(block.startFrame, clock);
    ASSERT_FALSE(block.samples.empty());
    EXPECT_NE(block.samples.front(), 0);
}

TEST(WorkletTiming, AGapInsideAPhraseIsSilenceOfItsLengthBetweenBlocksThatFollowOnEachOther) {
    SoundScheduler scheduler(sampleRateHz, workletTiming);
    const Tone first = MakeTone(PitDuration{0}, 16, divisor196Hz);
    // Handed over while the first still sounds, 30 ms after its end: more than the join.
    const Tone second = MakeTone(first.End() + 30 * ms, 16, divisor523Hz);
    Heard heard;
    heard.Add(scheduler.Queue(first, 0));
    heard.Add(scheduler.Queue(second, 100));
    heard.Add(scheduler.Finish(200));
    EXPECT_TRUE(heard.contiguous);
    EXPECT_EQ(heard.samples,
              test::RenderedInOneGo({first, second}, heard.samples.size(), sampleRateHz));
    const auto firstEnd = static_cast<std::size_t>(first.length.count() * framesPerCount);
    std::size_t silent = 0;
    for (std::size_t k = firstEnd + 1; k < heard.samples.size() && heard.samples[k] == 0; ++k) {
        ++silent;
    }
    EXPECT_NEAR(static_cast<double>(silent), 30.0 * sampleRateHz / 1000, 2.0);
}

}  // namespace
}  // namespace noughts
