// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/sound/wave_analysis.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace noughts::testing {

std::vector<std::int16_t> ReadRawSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
    return samples;
}

WaveAnalysis::WaveAnalysis(std::span<const std::int16_t> samples, std::int16_t amplitude) {
    const double peak = amplitude;
    int fullLevel = 0;           // last full level seen: +1, -1, or 0 in silence
    bool partialBefore = false;  // the sample before was between the levels
    double partialValue = 0;
    int silentRun = 2;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double k = static_cast<double>(i);
        const int value = samples[i];
        if (value == 0) {
            ++silentRun;
            if (silentRun >= 2) {
                fullLevel = 0;
            }
        } else {
            // A single silent sample between two samples of one full level is not the middle
            // of an edge but a silence: an output that stalled for a sample.
            const bool stalledSample =
                silentRun == 1 && i >= 2 && samples[i - 2] == value && std::abs(value) == amplitude;
            if (silentRun >= 2 || stalledSample) {
                runs_.push_back({k + 1.0 - std::abs(value) / peak, 0});
            }
            silentRun = 0;
            runs_.back().endSample = k + std::abs(value) / peak;
        }
        if (std::abs(value) == amplitude) {
            const int level = value > 0 ? 1 : -1;
            if (fullLevel == -level) {
                if (!partialBefore) {
                    edges_.push_back(k);
                } else {
                    // The sample before holds the old level for a fraction f of its length.
                    const double f = (1.0 - level * partialValue / peak) / 2.0;
                    edges_.push_back(k - 1.0 + f);
                }
                edgeLevels_.push_back(level);
            }
            fullLevel = level;
            partialBefore = false;
        } else {
            partialBefore = true;
            partialValue = value;
        }
    }
}

std::vector<double> WaveAnalysis::EdgesWithin(double fromSample, double toSample) const {
    std::vector<double> within;
    for (const double edge : edges_) {
        if (edge > fromSample && edge < toSample) {
            within.push_back(edge);
        }
    }
    return within;
}

double WaveAnalysis::FrequencyHz(double fromSample, double toSample, int sampleRateHz) const {
    std::vector<double> within = EdgesWithin(fromSample, toSample);
    // Whole periods only: an even number of half periods.
    if (within.size() % 2 == 0 && !within.empty()) {
        within.pop_back();
    }
    if (within.size() < 3) {
        return 0;
    }
    const double periods = static_cast<double>(within.size() - 1) / 2.0;
    return periods * sampleRateHz / (within.back() - within.front());
}

}  // namespace noughts::testing
