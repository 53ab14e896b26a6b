// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/native/native_host.hpp"

#include <sys/prctl.h>

#include "console/audio/sdl_speaker.hpp"
#include "console/audio/silent_speaker.hpp"
#include "console/native/local_time.hpp"

namespace noughts {

namespace {

std::unique_ptr<Speaker> OpenSound(SoundOutput sound, NativeHost::SteadyTime epoch) {
    if (sound == SoundOutput::muted) {
        return std::make_unique<SilentSpeaker>();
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
