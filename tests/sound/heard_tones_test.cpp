// SPDX-License-Identifier: GPL-2.0-or-later

// Tones read back from the synthesiser's own samples, where every length is known exactly:
// what the recordings of the real sound are checked with has to be right first.
#include "tests/sound/heard_tones.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/audio/tone_synth.hpp"

namespace noughts::testing {
namespace {

// A tone with a single whole half period shows its divisor only to a count, and its change
// from the tone before to that count (0.84 us).
constexpr double countsTolerance = 1.05;

struct Expected {
    std::int32_t divisor = 0;
    std::int64_t periods = 0;
    std::int64_t silenceCounts = 0;  // before the tone, as after a tone that came late
};

std::vector<Expected> Pair() {
    return {{2281, 3}, {6087, 16}};
}

std::vector<Expected> WinSweep() {
    std::vector<Expected> tones;
    for (int i = 1; i <= 32; ++i) {
        for (const int hz : {5 * i + 37, 197 - 5 * i}) {
            tones.push_back({static_cast<std::int32_t>(pitFrequencyHz / hz), 16});
        }
    }
    return tones;
}

std::vector<Expected> LateSweep() {
    std::vector<Expected> tones = WinSweep();
    tones[5].silenceCounts = 5003;
    tones[6].silenceCounts = 12345;
    tones[40].silenceCounts = 777;
    return tones;
}

// Renders `tones` back to back from `startCounts`, with `silences` (position in samples,
// length in samples) cut into the sound afterwards, as a stalled output would insert them.
std::vector<std::int16_t> Render(const std::vector<Expected>& tones, std::int64_t startCounts,
                                 int sampleRateHz,
                                 const std::vector<std::pair<std::size_t, std::size_t>>& silences) {
    ToneSynth synth(sampleRateHz);
    synth.Reanchor(PitDuration{0});
    PitDuration at{startCounts};
    for (const Expected& e : tones) {
        const Tone tone{at + PitDuration{e.silenceCounts}, e.periods * playerPeriod, e.divisor};
        synth.Queue(tone);
        at = tone.End();
    }
    std::vector<std::int16_t> samples(static_cast<std::size_t>((at.count() + pitFrequencyHz / 10) *
                                                               sampleRateHz / pitFrequencyHz));
    synth.Render(samples);
    std::size_t shift = 0;
    for (const auto& [position, length] : silences) {
        samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(position + shift), length, 0);
        shift += length;
    }
    return samples;
}

struct ReadCase {
    const char* name;
    std::vector<Expected> tones;
    std::int64_t startCounts = 0;
    int sampleRateHz = 48000;
    std::vector<std::pair<std::size_t, std::size_t>> silences;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadBack : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadBack, EveryToneAtItsDivisorAndLengthAndEverySilenceFound) {
    const ReadCase& c = GetParam();
    const std::vector<std::int16_t> samples =
        Render(c.tones, c.startCounts, c.sampleRateHz, c.silences);
    const double samplesPerCount = static_cast<double>(c.sampleRateHz) / pitFrequencyHz;
    const std::vector<HeardPhrase> phrases =
        ReadPhrases(samples, c.sampleRateHz, toneAmplitude, 0.1 * c.sampleRateHz);

    ASSERT_EQ(phrases.size(), 1u);
    const HeardPhrase& phrase = phrases.front();
    EXPECT_NEAR(phrase.StartSample(), c.startCounts * samplesPerCount, 1e-3);
    std::vector<double> gaps;
    for (const auto& silence : c.silences) {
        gaps.push_back(static_cast<double>(silence.second));
    }
    for (const Expected& e : c.tones) {
        if (e.silenceCounts > 0) {
            gaps.push_back(static_cast<double>(e.silenceCounts) * samplesPerCount);
        }
    }
    ASSERT_EQ(phrase.gapSamples.size(), gaps.size());
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_NEAR(phrase.gapSamples[i], gaps[i], 1e-3);
    }
    ASSERT_EQ(phrase.tones.size(), c.tones.size());
    for (std::size_t i = 0; i < c.tones.size(); ++i) {
        const HeardTone& heard = phrase.tones[i];
        EXPECT_NEAR(heard.divisor, c.tones[i].divisor, 1) << "tone " << i;
        EXPECT_NEAR(heard.LengthCounts(c.sampleRateHz), c.tones[i].periods * 2048, countsTolerance)
            << "tone " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, ReadBack,
    ::testing::Values(
        ReadCase{"Pair", Pair(), 1000, 48000, {}},
        ReadCase{"PairAt44100", Pair(), 12345, 44100, {}},
        ReadCase{"Sweep", WinSweep(), 777, 48000, {}},
        ReadCase{"SweepAt44100", WinSweep(), 3, 44100, {}},
        // A stalled output: silences inside tones and between them.
        ReadCase{
            "SweepCutBySilences", WinSweep(), 777, 48000, {{1000, 240}, {20000, 3}, {60000, 1900}}},
        ReadCase{"PairCutInItsFirstTone", Pair(), 1000, 48000, {{150, 500}}},
        // Tones that came late, on either level of the wave before them.
        ReadCase{"SweepWithLateTones", LateSweep(), 777, 48000, {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ReadBack, PhrasesApartAreTold) {
    std::vector<std::int16_t> samples = Render(Pair(), 1000, 48000, {});
    const std::vector<std::int16_t> second = Render(WinSweep(), 0, 48000, {});
    samples.insert(samples.end(), second.begin(), second.end());
    const std::vector<HeardPhrase> phrases =
        ReadPhrases(samples, 48000, toneAmplitude, 0.05 * 48000);
    ASSERT_EQ(phrases.size(), 2u);
    EXPECT_EQ(phrases[0].tones.size(), 2u);
    EXPECT_EQ(phrases[1].tones.size(), 64u);
    EXPECT_TRUE(phrases[0].gapSamples.empty());
}

// A sound server that runs dry drops samples, sometimes without a silence in their place.
struct DropCase {
    const char* name;
    std::vector<Expected> tones;
    std::size_t from = 0;  // the first sample dropped, counted from the phrase's start
    std::size_t count = 0;
    std::size_t cutTone = 0;
};

void PrintTo(const DropCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadDropped : public ::testing::TestWithParam<DropCase> {};

TEST_P(ReadDropped, TheToneThatLostSamplesIsCutAndTheOthersAreExact) {
    const DropCase& c = GetParam();
    std::vector<std::int16_t> samples = Render(c.tones, 0, 48000, {});
    samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(c.from),
                  samples.begin() + static_cast<std::ptrdiff_t>(c.from + c.count));
    const std::vector<HeardPhrase> phrases = ReadPhrases(samples, 48000, toneAmplitude, 4800);
    ASSERT_EQ(phrases.size(), 1u);
    const std::vector<HeardTone>& tones = phrases.front().tones;
    ASSERT_EQ(tones.size(), c.tones.size());
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_NEAR(tones[i].divisor, c.tones[i].divisor, 1) << "tone " << i;
        EXPECT_EQ(tones[i].cut, i == c.cutTone) << "tone " << i;
        if (i != c.cutTone) {
            EXPECT_NEAR(tones[i].LengthCounts(48000), c.tones[i].periods * 2048, countsTolerance)
                << "tone " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drops, ReadDropped,
                         ::testing::Values(DropCase{"AtThePhrasesStart", Pair(), 0, 20, 0},
                                           DropCase{"InsideTheSecondTone", Pair(), 500, 31, 1},
                                           DropCase{"InsideTheSweep", WinSweep(), 30011, 17, 22}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::testing
