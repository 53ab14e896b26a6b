#include <memory>

#include "console/audio/speaker.hpp"

namespace noughts {
namespace {

// Keeps the timing of the tones without making a sound, until the audio device is wired in.
class SilentSpeaker final : public Speaker {
  public:
    void QueueTone(const Tone&) override {}
    void Stop() override {}
    bool Alert() override { return false; }
};

}  // namespace

std::unique_ptr<Speaker> OpenSpeaker(std::chrono::steady_clock::time_point) {
    return std::make_unique<SilentSpeaker>();
}

}  // namespace noughts
