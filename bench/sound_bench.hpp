// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

namespace noughts::bench {

struct SoundBenchOptions {
    std::string game;
    std::string referencePlayer;
    // Wins (sweeps) per measurement, and the reference's repeats of a pair and a sweep.
    int phrases = 4;
    // Only the sound path of this name (pulseaudio, pipewire-pulse, pipewire-native); all
    // when empty.
    std::string path;
};

// The sound as heard through private sound servers (PulseAudio; PipeWire through its pulse
// server and through SDL's native driver): the game's sweeps and pairs next to the reference
// player's, quiet, with pauses past the device's quiet close, and under loads the benchmark
// makes itself; how far the sound lags the screen; and how long leaving takes while the sound
// device is still opening.
// Prints one line per figure and notes on standard error. Returns the number of failures.
int RunSoundBench(const SoundBenchOptions& options);

}  // namespace noughts::bench
