// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace noughts::testing {

// The samples of a file of raw signed 16-bit samples in the host's order, as SDL's disk audio
// driver writes them; empty when there is no such file.
std::vector<std::int16_t> ReadRawSamples(const std::string& path);

// A stretch of sound between silences, in samples from the start of the recording. The ends
// lie between samples: a sample only partly covered by the sound holds that part of a full
// level, which tells where inside it the sound starts or stops.
struct SoundRun {
    double startSample = 0;
    double endSample = 0;
    double LengthSamples() const { return endSample - startSample; }
};

// Reads a square wave of peak `amplitude` rendered with box-filtered edges, as the synthesiser
// renders it and as a sound server that neither resamples nor scales passes it on.
class WaveAnalysis {
public:
    WaveAnalysis(std::span<const std::int16_t> samples, std::int16_t amplitude);

    // The runs of sound, separated by at least two silent samples, or by one between two
    // samples of the same full level.
    const std::vector<SoundRun>& Runs() const { return runs_; }
    // Every change between the high and the low level, in samples, to a fraction of one.
    const std::vector<double>& Edges() const { return edges_; }
    // The level after each edge: +1 high, -1 low.
    const std::vector<int>& EdgeLevels() const { return edgeLevels_; }
    // Edges from `fromSample` to `toSample`, both excluded.
    std::vector<double> EdgesWithin(double fromSample, double toSample) const;
    // Mean frequency over the edges from `fromSample` to `toSample`.
    double FrequencyHz(double fromSample, double toSample, int sampleRateHz) const;

private:
    std::vector<SoundRun> runs_;
    std::vector<double> edges_;
    std::vector<int> edgeLevels_;
};

}  // namespace noughts::testing
