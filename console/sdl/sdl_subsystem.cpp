// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/sdl/sdl_subsystem.hpp"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

namespace noughts {

namespace {

// Guards the count of holders and SDL's process-wide start and end. The subsystems themselves
// start and stop outside it: the audio subsystem's start talks to the sound server, which may
// take seconds to answer, and the window must neither open nor close later for that.
std::mutex lifetimeMutex;
int holders = 0;

// Whether the kernel has an ALSA sound card: each has a control device /dev/snd/controlC<n>.
bool AlsaCardThere() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator{"/dev/snd", error}) {
        if (entry.path().filename().string().starts_with("controlC")) {
            return true;
        }
    }
    return false;
}

// Unless the user names SDL's audio drivers, the sound servers are tried before ALSA, which
// SDL would otherwise try before PipeWire's own protocol; and ALSA, and sndio, whose library
// plays through ALSA on Linux, only where a card is there to play on: without one, libasound
// writes its complaints about the missing card straight to standard error, several lines of
// them, over whatever the program shows there.
void SetAudioHint() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    if (named != nullptr && *named != '\0') {
        return;
    }
    const std::string drivers =
        std::string{"pulseaudio,pipewire"} + (AlsaCardThere() ? ",alsa,sndio" : "") + ",dsp";
    // Over an empty SDL_AUDIODRIVER too, which SDL would take for its own default order.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
}

}  // namespace

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags) {
    {
        const std::lock_guard lock(lifetimeMutex);
        if (holders++ == 0) {
            // Hints are read when a subsystem starts; SDL_Quit forgets them again.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            SetAudioHint();
            // SDL's own process-wide state (its thread-local storage, its clock) is set up
            // here, once, so that two subsystems starting on two threads share nothing else.
            SDL_Init(0);
        }
    }
    ready_ = SDL_InitSubSystem(flags_) == 0;
}

SdlSubsystem::~SdlSubsystem() {
    if (ready_) {
        SDL_QuitSubSystem(flags_);
    }
    const std::lock_guard lock(lifetimeMutex);
    if (--holders == 0) {
        SDL_Quit();
    }
}

}  // namespace noughts
