#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "console/audio/speaker.hpp"

namespace noughts {

// What the game thread, the opener thread and the audio callback share.
struct SdlSpeakerState;

// The speaker on the SDL audio device. The device is opened on a thread of its own, so that
// start-up never waits for it; until it is open, and for good when it cannot be opened, the
// speaker is silent and the console's timing goes on unchanged.
class SdlSpeaker final : public Speaker {
public:
    explicit SdlSpeaker(std::chrono::steady_clock::time_point epoch);
    ~SdlSpeaker() override;
    SdlSpeaker(const SdlSpeaker&) = delete;
    SdlSpeaker& operator=(const SdlSpeaker&) = delete;

    void QueueTone(const Tone& tone) override;
    void Stop() override;
    bool Alert() override;

    // Blocks until the device is open or has failed to open, for at most `timeout`. Returns
    // the output's sample rate, or 0 without a device.
    int WaitForDevice(std::chrono::milliseconds timeout);

private:
    std::shared_ptr<SdlSpeakerState> state_;
    std::thread opener_;
};

}  // namespace noughts
