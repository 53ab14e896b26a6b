// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/audio/tone_synth.hpp"
#include "console/tone.hpp"

namespace noughts::test {

// The first `count` samples of `tones` rendered by one synthesiser in one go, from the first
// tone's start on: what an output that splits the sound into blocks must play.
inline std::vector<std::int16_t> RenderedInOneGo(const std::vector<Tone>& tones, std::size_t count,
                                                 int sampleRateHz) {
    ToneSynth synth(sampleRateHz);
    synth.Reanchor(tones.front().start);
    for (const Tone& tone : tones) {
        synth.Queue(tone);
    }
    std::vector<std::int16_t> samples(count);
    synth.Render(samples);
    return samples;
}

}  // namespace noughts::test
