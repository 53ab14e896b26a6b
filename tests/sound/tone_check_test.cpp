// SPDX-License-Identifier: GPL-2.0-or-later

// The check of recorded tones against the queued ones, on the synthesiser's own samples: the
// silences a stalled output leaves pass, the faults of the sound path do not.
#include "tests/sound/tone_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "tests/sound/game_phrases.hpp"
#include "tests/sound/heard_tones.hpp"

namespace noughts::testing {
namespace {

constexpr int sampleRateHz = 48000;

// A tone as rendered: queued after a silence of `silenceCounts`, as a late tone would be.
struct Rendered {
    ExpectedTone tone;
    std::int64_t silenceCounts = 0;
};

struct CheckCase {
    const char* name;
    std::vector<Rendered> rendered;
    // Silences cut into the samples afterwards (position, length in samples), as a stalled
    // output inserts them.
    std::vector<std::pair<std::size_t, std::size_t>> silences;
    bool passes = false;
    // Samples taken out afterwards (position, count), as a server that drops what came late.
    std::vector<std::pair<std::size_t, std::size_t>> drops{};
};

void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<Rendered> Sweep() {
    std::vector<Rendered> tones;
    for (const ExpectedTone& tone : WinSweepTones()) {
        tones.push_back({tone});
    }
    return tones;
}

std::vector<Rendered> SweepWithout(std::size_t index) {
    std::vector<Rendered> tones = Sweep();
    tones.erase(tones.begin() + static_cast<std::ptrdiff_t>(index));
    return tones;
}

std::vector<Rendered> SweepWithLength(std::size_t index, std::int64_t lengthCounts) {
    std::vector<Rendered> tones = Sweep();
    tones[index].tone.lengthCounts = lengthCounts;
    return tones;
}

std::vector<Rendered> SweepLateAtEveryTone() {
    std::vector<Rendered> tones = Sweep();
    for (Rendered& r : tones) {
        r.silenceCounts = 1193;
    }
    return tones;
}

std::vector<Rendered> SweepWithAnExtraTone() {
    std::vector<Rendered> tones = Sweep();
    tones.insert(tones.begin() + 20, Rendered{{2281, 6144}});
    return tones;
}

std::vector<std::int16_t> Render(const CheckCase& c) {
    ToneSynth synth(sampleRateHz);
    synth.Reanchor(PitDuration{0});
    PitDuration at{pitFrequencyHz / 10};
    for (const Rendered& r : c.rendered) {
        const Tone tone{at + PitDuration{r.silenceCounts}, PitDuration{r.tone.lengthCounts},
                        r.tone.divisor};
        synth.Queue(tone);
        at = tone.End();
    }
    std::vector<std::int16_t> samples(
        static_cast<std::size_t>(static_cast<std::int64_t>(at.count() + pitFrequencyHz / 5) *
                                 sampleRateHz / pitFrequencyHz));
    synth.Render(samples);
    for (const auto& [position, count] : c.drops) {
        samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(position),
                      samples.begin() + static_cast<std::ptrdiff_t>(position + count));
    }
    std::size_t shift = 0;
    for (const auto& [position, length] : c.silences) {
        samples.insert(samples.begin() + static_cast<std::ptrdiff_t>(position + shift), length, 0);
        shift += length;
    }
    return samples;
}

class ToneCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ToneCheck, PassesTheStallsOfTheOutputAndNothingElse) {
    const CheckCase& c = GetParam();
    const std::vector<std::int16_t> samples = Render(c);
    const std::vector<HeardPhrase> phrases =
        ReadPhrases(samples, sampleRateHz, toneAmplitude, 0.1 * sampleRateHz);
    EXPECT_EQ(static_cast<bool>(TonesHeardAsQueued(phrases, {WinSweepTones()}, sampleRateHz)),
              c.passes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToneCheck,
    ::testing::Values(CheckCase{"TheSweepAsQueued", Sweep(), {}, true},
                      // Blocks of a server that ran dry, one of them as long as a whole tone.
                      CheckCase{"SilencesOfAStalledOutput",
                                Sweep(),
                                {{10000, 512},
                                 {20000, 512},
                                 {30000, 1024},
                                 {40000, 512},
                                 {50000, 512},
                                 {60011, 2048},
                                 {61000, 256},
                                 {70000, 512}},
                                true},
                      // Samples dropped inside tones, which moves the changes beside them.
                      CheckCase{
                          "SamplesDropped",
                          Sweep(),
                          {},
                          true,
                          {{20011, 480}, {31165, 300}, {45000, 700}, {58200, 100}, {70007, 333}}},
                      CheckCase{"AToneMissing", SweepWithout(30), {}, false},
                      CheckCase{"AToneTooShort", SweepWithLength(12, 32768 - 2048), {}, false},
                      CheckCase{"AToneNotQueued", SweepWithAnExtraTone(), {}, false},
                      CheckCase{"EveryToneLate", SweepLateAtEveryTone(), {}, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace noughts::testing
