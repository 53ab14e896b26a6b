// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/sdl/sdl_subsystem.hpp"

#include <SDL.h>

#include <mutex>

namespace noughts {

namespace {

// Guards the count of holders and SDL's process-wide start and end. The subsystems themselves
// start and stop outside it: the audio subsystem's start talks to the sound server, which may
// take seconds to answer, and the window must neither open nor close later for that.
std::mutex lifetimeMutex;
int holders = 0;

}  // namespace

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags) {
    {
        const std::lock_guard lock(lifetimeMutex);
        if (holders++ == 0) {
            // Hints are read when a subsystem starts; SDL_Quit forgets them again.
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
