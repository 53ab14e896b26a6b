// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/native/native_host.hpp"

#include <sys/prctl.h>

#include "console/audio/pulse_speaker.hpp"
#include "console/audio/sdl_speaker.hpp"
#include "console/audio/silent_speaker.hpp"
#include "console/audio/sound_environment.hpp"
#include "console/native/local_time.hpp"

namespace noughts {

namespace {

std::unique_ptr<Speaker> OpenSound(SoundOutput sound, NativeHost::SteadyTime epoch) {
    if (sound == SoundOutput::muted) {
        return std::make_unique<SilentSpeaker>();
    }
    // A choice of SDL's driver is a choice of SDL. Otherwise a PulseAudio server, PulseAudio's
    // own or PipeWire's, gets a stream of the speaker's own, which keeps a phrase whole where
    // SDL's output breaks it (the README's figures); SDL plays everywhere else.
    if (!SdlDriverChosen() && PulseSpeaker::ServerAvailable()) {
        return std::make_unique<PulseSpeaker>(epoch);
    }
    return std::make_unique<SdlSpeaker>(epoch);
}

}  // namespace

NativeHost::NativeHost(SoundOutput sound) : speaker_(OpenSound(sound, epoch_)) {
#ifdef PR_SET_TIMERSLACK
    // The waits for the tones pace the result animations; the kernel's default slack of
    // 50 us would add itself to every one of them.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
}

TimeOfDay NativeHost::LocalTime() const {
    return LocalTimeOfDay();
}

}  // namespace noughts
