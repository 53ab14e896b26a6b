// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace noughts::testing {

// One square-wave tone read back from samples.
struct HeardTone {
    double startSample = 0;  // where it begins in the samples, to a fraction of one
    double endSample = 0;    // where it ends
    // How long it sounds: from start to end without the silences inside it.
    double soundingSamples = 0;
    // The timer divisor its half periods show, to a count; 0 when it has no whole half period.
    std::int32_t divisor = 0;
    // More than 1 when silences cut it into pieces.
    int pieces = 1;
    // Some of its wave is missing: the phrase starts on something else than a tone's first
    // half period, or the wave jumps where no other tone begins. A sound server that runs dry
    // drops what comes too late, or part of it.
    bool cut = false;

    double FrequencyHz() const;
    // Its sounding length in timer counts.
    double LengthCounts(int sampleRateHz) const;
};

// Tones heard close together, and the silences between and inside them.
struct HeardPhrase {
    std::vector<HeardTone> tones;
    std::vector<double> gapSamples;  // every silence inside the phrase, in order

    double StartSample() const { return tones.front().startSample; }
    double EndSample() const { return tones.back().endSample; }
    double LengthSamples() const { return EndSample() - StartSample(); }
};

// The phrases in `samples`, a square wave of peak `amplitude` with box-filtered edges: a
// silence of at least `breakSamples` ends a phrase. Inside a phrase a change of half period
// marks the change from one tone to the next; where one tone follows another without a gap,
// the wave keeps its level across the change, as the synthesiser renders it, and the change
// is placed exactly from the new tone's first half period.
//
// A shorter silence inside a phrase is taken out before the tones are read, so that a tone
// cut by an output that stalled reads whole (the wave goes on after the silence where it left
// off); a tone that came late starts afresh on the high level after its silence.
std::vector<HeardPhrase> ReadPhrases(std::span<const std::int16_t> samples, int sampleRateHz,
                                     std::int16_t amplitude, double breakSamples);

}  // namespace noughts::testing
