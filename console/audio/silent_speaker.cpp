// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/audio/silent_speaker.hpp"

namespace noughts {

// The tone is dropped at once, so nothing builds up for Stop to clear.
void SilentSpeaker::QueueTone(const Tone&) {}

void SilentSpeaker::Stop() {}

bool SilentSpeaker::Alert() {
    return true;
}

void SilentSpeaker::Prepare() {}

}  // namespace noughts
