// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/tone.hpp"

namespace noughts {

// The console's sound output: the speaker's tones and the alert. Each front end has one (a
// stream of its own on a PulseAudio server, the SDL audio device, the page's audio context, the
// silence of a muted game, the tests' record); a new output is one more implementation, and
// nothing in the console or the game changes.
class Speaker {
public:
    virtual ~Speaker() = default;
    // Sounds `tone` at its start time on the platform clock. Tones arrive in order and never
    // overlap.
    virtual void QueueTone(const Tone& tone) = 0;
    // Silences the tone sounding and drops the queued ones.
    virtual void Stop() = 0;
    // Sounds the short alert tone at once. Returns false when there is no audio output to
    // sound it on, so that a front end with a bell of its own can ring that instead.
    virtual bool Alert() = 0;
    // A sound may follow soon (a key was typed, and the computer's answer or a beep comes
    // next): an output that rests while silent gets ready, so that the sound is not late.
    virtual void Prepare() = 0;
};

}  // namespace noughts
