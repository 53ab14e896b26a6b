// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/speaker.hpp"

namespace noughts {

// The speaker of a muted game: it sounds nothing and never opens an audio device. Its alert
// reports success, so that the terminal bell is not rung in its place either. The console's
// waits for the tones go on as before, so the game keeps its pace.
class SilentSpeaker final : public Speaker {
public:
    void QueueTone(const Tone& tone) override;
    void Stop() override;
    bool Alert() override;
    void Prepare() override;
};

}  // namespace noughts
