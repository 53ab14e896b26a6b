// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/tone_synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/sound/wave_analysis.hpp"

namespace noughts {
namespace {

using testing::WaveAnalysis;

constexpr double countsTolerance = 0.01;

Tone MakeTone(std::int64_t startCounts, std::int64_t periods, std::int32_t divisor) {
    return Tone{PitDuration{startCounts}, periods * playerPeriod, divisor};
}

std::int64_t HighHalfCounts(std::int32_t divisor) {
    return (divisor + 1) / 2;
}
std::int64_t LowHalfCounts(std::int32_t divisor) {
    return divisor / 2;
}

// Renders from `anchor` on in blocks of `blockSamples`, as the audio callback does.
class Recording {
public:
    Recording(int sampleRateHz, PitDuration anchor) : synth_(sampleRateHz), anchor_(anchor) {
        synth_.Reanchor(anchor);
    }

    ToneSynth& Synth() { return synth_; }

    void Render(std::size_t sampleCount, std::size_t blockSamples = 512) {
        while (sampleCount > 0) {
            const std::size_t n = std::min(sampleCount, blockSamples);
            const std::size_t at = samples_.size();
            samples_.resize(at + n);
            synth_.Render(std::span<std::int16_t>(samples_).subspan(at, n));
            sampleCount -= n;
        }
    }
    void RenderSeconds(double seconds, std::size_t blockSamples = 512) {
        Render(static_cast<std::size_t>(seconds * synth_.SampleRateHz()), blockSamples);
    }

    const std::vector<std::int16_t>& Samples() const { return samples_; }
    WaveAnalysis Analyse() const { return WaveAnalysis(samples_, toneAmplitude); }
    // Converts a position in the recording to an instant on the platform clock, in counts.
    double Counts(double sample) const {
        return static_cast<double>(anchor_.count()) +
               sample * static_cast<double>(pitFrequencyHz) / synth_.SampleRateHz();
    }
    double SampleAt(double counts) const {
        return (counts - static_cast<double>(anchor_.count())) * synth_.SampleRateHz() /
               static_cast<double>(pitFrequencyHz);
    }

private:
    ToneSynth synth_;
    PitDuration anchor_;
    std::vector<std::int16_t> samples_;
};

struct FrequencyCase {
    int requestedHz = 0;
    double shownHz = 0;  // the frequency as the PC sounds it, to the digits quoted for it
    int sampleRateHz = 0;
};

class SynthFrequency : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(SynthFrequency, SoundsTheTimerFrequencyWithThePcDutyCycle) {
    const FrequencyCase c = GetParam();
    const auto divisor = static_cast<std::int32_t>(pitFrequencyHz / c.requestedHz);
    Recording rec(c.sampleRateHz, PitDuration{0});
    rec.Synth().Queue(MakeTone(777, 700, divisor));  // about 1.2 s
    rec.RenderSeconds(1.4);

    const WaveAnalysis wave = rec.Analyse();
    ASSERT_EQ(wave.Runs().size(), 1u);
    const testing::SoundRun run = wave.Runs().front();
    const double measuredHz = wave.FrequencyHz(run.startSample, run.endSample, c.sampleRateHz);
    EXPECT_NEAR(measuredHz, static_cast<double>(pitFrequencyHz) / divisor, 1e-3);
    EXPECT_NEAR(measuredHz, c.shownHz, 0.05);

    // Half periods alternate between the timer's high and low counts, the first one high.
    const std::vector<double> edges = wave.EdgesWithin(run.startSample, run.endSample);
    ASSERT_GT(edges.size(), 10u);
    EXPECT_NEAR(rec.Counts(edges[0]) - 777, HighHalfCounts(divisor), countsTolerance);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const double halfCounts = rec.Counts(edges[i]) - rec.Counts(edges[i - 1]);
        const std::int64_t expected = i % 2 == 0 ? HighHalfCounts(divisor) : LowHalfCounts(divisor);
        ASSERT_NEAR(halfCounts, expected, countsTolerance) << "half period " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(GameTones, SynthFrequency,
                         ::testing::Values(FrequencyCase{523, 523.1, 48000},
                                           FrequencyCase{196, 196.02, 48000},
                                           FrequencyCase{37, 37.0, 48000},
                                           FrequencyCase{523, 523.1, 44100},
                                           FrequencyCase{37, 37.0, 44100}));

struct LengthCase {
    std::int64_t periods = 0;
    double lengthMs = 0;
    std::int64_t startCounts = 0;
};

class SynthLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SynthLength, ToneSoundsExactlyItsLengthFromItsStart) {
    const LengthCase c = GetParam();
    // Anchored a little before the tone, so that a start an hour into the session shows any
    // drift of the sample boundaries.
    Recording rec(48000, PitDuration{c.startCounts - 4321});
    rec.Synth().Queue(MakeTone(c.startCounts, c.periods, 2281));
    rec.RenderSeconds(0.1, 97);

    const WaveAnalysis wave = rec.Analyse();
    ASSERT_EQ(wave.Runs().size(), 1u);
    const testing::SoundRun run = wave.Runs().front();
    EXPECT_NEAR(rec.Counts(run.startSample), c.startCounts, countsTolerance);
    const double lengthCounts = rec.Counts(run.endSample) - rec.Counts(run.startSample);
    EXPECT_NEAR(lengthCounts, c.periods * playerPeriod.count(), countsTolerance);
    EXPECT_NEAR(lengthCounts * 1000.0 / pitFrequencyHz, c.lengthMs, 0.005);
    EXPECT_TRUE(rec.Synth().Idle());
}

INSTANTIATE_TEST_SUITE_P(GameLengths, SynthLength,
                         ::testing::Values(LengthCase{16, 27.46, 10000}, LengthCase{3, 5.15, 10000},
                                           LengthCase{16, 27.46, 3600 * pitFrequencyHz + 1},
                                           LengthCase{3, 5.15, 3600 * pitFrequencyHz + 7}));

// The win display's sweep: 64 tones of 16 periods each, back to back.
std::vector<Tone> WinSweep(std::int64_t startCounts) {
    std::vector<Tone> tones;
    std::int64_t at = startCounts;
    for (int i = 1; i <= 32; ++i) {
        for (const int hz : {5 * i + 37, 197 - 5 * i}) {
            tones.push_back(MakeTone(at, 16, static_cast<std::int32_t>(pitFrequencyHz / hz)));
            at = tones.back().End().count();
        }
    }
    return tones;
}

class SynthSweep : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SynthSweep, BackToBackTonesLeaveNoGapAndNoShortPulse) {
    const std::int64_t startCounts = 5000;
    const std::vector<Tone> tones = WinSweep(startCounts);
    Recording rec(48000, PitDuration{0});
    // Each tone arrives shortly before the block that holds its start is rendered.
    const PitDuration blockLength{static_cast<std::int64_t>(GetParam()) * pitFrequencyHz / 48000 +
                                  1};
    std::size_t next = 0;
    while (rec.Samples().size() < 48000 * 2) {
        while (next < tones.size() &&
               rec.Synth().Position() + blockLength + 2 * playerPeriod >= tones[next].start) {
            rec.Synth().Queue(tones[next++]);
        }
        rec.Render(GetParam(), GetParam());
    }

    const WaveAnalysis wave = rec.Analyse();
    ASSERT_EQ(wave.Runs().size(), 1u);
    const testing::SoundRun run = wave.Runs().front();
    EXPECT_NEAR(rec.Counts(run.startSample), startCounts, countsTolerance);
    const double lengthCounts = rec.Counts(run.endSample) - rec.Counts(run.startSample);
    EXPECT_NEAR(lengthCounts, 64 * 16 * 2048, countsTolerance);
    EXPECT_NEAR(lengthCounts / pitFrequencyHz, 1.7576, 1e-4);

    // Inside each tone the half periods are its own; across a change of tone the level runs on
    // into the next tone, so no half period is shorter than both tones' halves.
    const auto toneAt = [&](double counts) {
        return std::upper_bound(tones.begin(), tones.end(), counts,
                                [](double c, const Tone& t) { return c < t.End().count(); });
    };
    const std::vector<double>& edges = wave.Edges();
    ASSERT_GT(edges.size(), 100u);
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const double from = rec.Counts(edges[i - 1]);
        const double to = rec.Counts(edges[i]);
        const auto fromTone = toneAt(from);
        const auto toTone = toneAt(to);
        ASSERT_NE(toTone, tones.end());
        if (fromTone == toTone) {
            const std::int32_t d = toTone->divisor;
            const double half = to - from;
            EXPECT_TRUE(std::abs(half - HighHalfCounts(d)) < countsTolerance ||
                        std::abs(half - LowHalfCounts(d)) < countsTolerance)
                << "half period of " << half << " counts in the tone of divisor " << d;
        } else {
            EXPECT_GE(to - from,
                      std::min(LowHalfCounts(fromTone->divisor), LowHalfCounts(toTone->divisor)) -
                          countsTolerance);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, SynthSweep, ::testing::Values(1, 37, 512));

TEST(Synth, StopSilencesAtOnceAndDropsTheQueue) {
    Recording rec(48000, PitDuration{0});
    rec.Synth().Queue(MakeTone(0, 64, 2281));
    rec.Synth().Queue(MakeTone(64 * 2048, 64, 6087));
    rec.Render(1000);
    rec.Synth().Stop();
    EXPECT_TRUE(rec.Synth().Idle());
    rec.Render(20000);

    const std::vector<std::int16_t>& s = rec.Samples();
    EXPECT_TRUE(std::all_of(s.begin() + 1000, s.end(), [](std::int16_t v) { return v == 0; }));
    ASSERT_EQ(rec.Analyse().Runs().size(), 1u);
    EXPECT_DOUBLE_EQ(rec.Analyse().Runs().front().endSample, 1000);
}

// Tones queued after their start was rendered: each keeps its length, and the tones after it
// move by the same amount, so that the silences between them stay as they were asked for.
struct LateStep {
    std::size_t renderFirst = 0;  // samples rendered before the tone is queued
    std::int64_t startCounts = 0;
    std::int64_t periods = 0;
    std::int32_t divisor = 0;
};

struct LateCase {
    const char* name;
    std::vector<LateStep> steps;
    // What sounds: the runs of sound, by their lengths, and the silences between them (a
    // negative one is not checked: it depends on when the tone came).
    std::vector<std::int64_t> runPeriods;
    std::vector<std::int64_t> gapCounts;
};

void PrintTo(const LateCase& c, std::ostream* out) {
    *out << c.name;
}

class SynthLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(SynthLate, LateTonesKeepTheirLengthsAndTheSilencesBetweenThem) {
    const LateCase& c = GetParam();
    Recording rec(48000, PitDuration{0});
    for (const LateStep& step : c.steps) {
        rec.Render(step.renderFirst);
        rec.Synth().Queue(MakeTone(step.startCounts, step.periods, step.divisor));
    }
    rec.Render(20000);

    const WaveAnalysis wave = rec.Analyse();
    ASSERT_EQ(wave.Runs().size(), c.runPeriods.size());
    // The first tone starts right where the synthesiser stood when it came.
    EXPECT_NEAR(wave.Runs().front().startSample, static_cast<double>(c.steps.front().renderFirst),
                1e-3);
    EXPECT_NEAR(wave.FrequencyHz(wave.Runs().front().startSample,
                                 wave.Runs().front().startSample + rec.SampleAt(3 * 2048), 48000),
                static_cast<double>(pitFrequencyHz) / c.steps.front().divisor, 0.5);
    for (std::size_t i = 0; i < c.runPeriods.size(); ++i) {
        const testing::SoundRun run = wave.Runs()[i];
        EXPECT_NEAR(rec.Counts(run.endSample) - rec.Counts(run.startSample), c.runPeriods[i] * 2048,
                    countsTolerance)
            << "run " << i;
        if (i > 0 && c.gapCounts[i - 1] >= 0) {
            EXPECT_NEAR(rec.Counts(run.startSample) - rec.Counts(wave.Runs()[i - 1].endSample),
                        c.gapCounts[i - 1], countsTolerance)
                << "silence before run " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Queues, SynthLate,
    ::testing::Values(
        // Both tones start before the position already rendered: they sound back to back.
        LateCase{"TwoLateTonesBackToBack",
                 {{1000, 10000, 16, 2281}, {0, 10000 + 16 * 2048, 3, 6087}},
                 {19},
                 {}},
        // The second tone comes late again, after the first has sounded; the third was asked
        // for 20000 counts after the second, and sounds that long after it.
        LateCase{"TwoLateTonesThenAGapThenAThird",
                 {{1000, 10000, 16, 2281},
                  {3000, 10000 + 16 * 2048, 3, 6087},
                  {0, 10000 + 19 * 2048 + 20000, 16, 2281}},
                 {16, 3, 16},
                 {-1, 20000}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Synth, AlertIsAQuarterSecondAt800HzAndRestarts) {
    Recording rec(48000, PitDuration{0});
    rec.Synth().StartAlert(PitDuration{1000});
    rec.RenderSeconds(0.5);
    rec.Synth().StartAlert(rec.Synth().Position());
    rec.RenderSeconds(0.1);
    rec.Synth().StartAlert(rec.Synth().Position());
    rec.RenderSeconds(0.5);

    const WaveAnalysis wave = rec.Analyse();
    ASSERT_EQ(wave.Runs().size(), 2u);
    const testing::SoundRun single = wave.Runs()[0];
    EXPECT_NEAR(rec.Counts(single.startSample), 1000, countsTolerance);
    EXPECT_NEAR(rec.Counts(single.endSample) - rec.Counts(single.startSample), alertLength.count(),
                countsTolerance);
    EXPECT_NEAR(wave.FrequencyHz(single.startSample, single.endSample, 48000),
                static_cast<double>(pitFrequencyHz) / alertDivisor, 1e-3);
    EXPECT_NEAR(static_cast<double>(pitFrequencyHz) / alertDivisor, 800, 0.5);
    // The second alert, cut short by the third, runs straight into it.
    const testing::SoundRun restarted = wave.Runs()[1];
    EXPECT_NEAR(restarted.LengthSamples(), 0.1 * 48000 + 0.25 * 48000, 1.0);
}

TEST(Synth, AlertTakesThePlaceOfTheToneWhileItSounds) {
    Recording rec(48000, PitDuration{0});
    rec.Synth().Queue(MakeTone(0, 700, 6087));  // 196 Hz for 1.2 s
    rec.RenderSeconds(0.3);
    rec.Synth().StartAlert(rec.Synth().Position());
    rec.RenderSeconds(1.0);

    const WaveAnalysis wave = rec.Analyse();
    EXPECT_NEAR(wave.FrequencyHz(0.3 * 48000 + 10, 0.55 * 48000 - 10, 48000), 800.25, 0.01);
    EXPECT_NEAR(wave.FrequencyHz(0.6 * 48000, 1.15 * 48000, 48000), 196.02, 0.01);
}

// The console asks for the alert when the tone before it ends by the platform clock; a tone
// that sounded late ends later than that, and the alert waits for its end.
TEST(Synth, AnAlertAtTheEndOfALateToneFollowsItsMovedEnd) {
    Recording rec(48000, PitDuration{0});
    rec.Render(2000);  // 49724 counts rendered: the tone below comes 39724 counts late
    const Tone late = MakeTone(10000, 16, 6087);
    rec.Synth().Queue(late);
    rec.Synth().StartAlert(late.End());
    rec.RenderSeconds(1.0);

    const WaveAnalysis wave = rec.Analyse();
    ASSERT_EQ(wave.Runs().size(), 1u);
    const testing::SoundRun run = wave.Runs().front();
    EXPECT_NEAR(run.startSample, 2000, 1e-3);
    // The tone whole, then the alert whole, back to back.
    EXPECT_NEAR(rec.Counts(run.endSample) - rec.Counts(run.startSample),
                16 * 2048 + alertLength.count(), countsTolerance);
    const double change = run.startSample + rec.SampleAt(16 * 2048);
    EXPECT_NEAR(wave.FrequencyHz(run.startSample, change - 1, 48000), 196.02, 0.01);
    EXPECT_NEAR(wave.FrequencyHz(change + 1, run.endSample, 48000), 800.25, 0.01);
}

}  // namespace
}  // namespace noughts
