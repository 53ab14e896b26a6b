// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "console/speaker.hpp"

namespace noughts {

// What the game thread, the device thread and the audio callback share.
struct SdlSpeakerState;

// The speaker on the SDL audio device. A thread of its own opens the device, so that start-up
// never waits for it, and closes it again after a short quiet spell, since SDL's audio thread
// wakes for every buffer even in silence. The next tone or alert opens it again on the same
// thread; what is queued meanwhile waits and sounds late by the opening time, except what
// would come absurdly late (a sound over for more than a tenth of a second by then), which is
// dropped. The same holds for the first open at start-up. Without a device, for good once an
// open has failed, the speaker is silent and the console's timing goes on unchanged. Leaving
// never waits for the device: the speaker goes at once, also while an open or a close is
// under way.
class SdlSpeaker final : public Speaker {
public:
    // `epoch` is the steady-clock instant at which the platform clock reads 0; tone start
    // times count from it.
    explicit SdlSpeaker(std::chrono::steady_clock::time_point epoch);
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void QueueTone(const Tone& tone) override;
    void Stop() override;
    // True once the device has opened, also while it is closed for quiet: the alert opens it
    // again. False while the first open is still under way and when there is no device.
    bool Alert() override;
    // Opens the device again when it is closed for quiet, and keeps it open for another quiet
    // spell.
    void Prepare() override;

    // Blocks until the first open of the device has succeeded or failed, for at most
    // `timeout`. Returns the output's sample rate, or 0 without a device.
    int WaitForDevice(std::chrono::milliseconds timeout);
    // Blocks until the device is closed for quiet with nothing queued, for at most `timeout`.
    // Returns whether it is.
    bool WaitForQuietClose(std::chrono::milliseconds timeout);
    // How many times the device has been opened so far.
    int DeviceOpenings();

private:
    std::shared_ptr<SdlSpeakerState> state_;
    std::thread deviceThread_;
};

}  // namespace noughts
