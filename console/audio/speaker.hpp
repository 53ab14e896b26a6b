// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <memory>

#include "console/tone.hpp"

namespace noughts {

// The sound output of the real platform.
class Speaker {
public:
    virtual ~Speaker() = default;
    // Sounds `tone` at its start time. Tones arrive in order and never overlap.
    virtual void QueueTone(const Tone& tone) = 0;
    // Silences the tone sounding and drops the queued ones.
    virtual void Stop() = 0;
    // Sounds the short alert tone at once. Returns false when there is no audio output, so
    // that the caller can ring the terminal bell instead.
    virtual bool Alert() = 0;
    // A sound may follow soon (a key was typed, and the computer's answer or a beep comes
    // next): an output that rests while silent gets ready, so that the sound is not late.
    virtual void Prepare() = 0;
};

// Opens the audio output in the background, so that start-up never waits for the device.
// `epoch` is the steady-clock instant at which the platform clock reads 0; tone start times
// count from it. Without a device the speaker stays silent, with the same timing.
std::unique_ptr<Speaker> OpenSpeaker(std::chrono::steady_clock::time_point epoch);

}  // namespace noughts
