// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/sdl/sdl_subsystem.hpp"

#include <SDL.h>

#include <mutex>

namespace noughts {

namespace {

// SDL's own start and stop are not safe from several threads at once.
std::mutex lifetimeMutex;
int holders = 0;

}  // namespace

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags) {
    const std::lock_guard lock(lifetimeMutex);
    if (holders++ == 0) {
        // Hints are read when a subsystem starts; SDL_Quit forgets them again.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    }
    ready_ = SDL_InitSubSystem(flags_) == 0;
}

SdlSubsystem::~SdlSubsystem() {
    const std::lock_guard lock(lifetimeMutex);
    if (ready_) {
        SDL_QuitSubSystem(flags_);
    }
    if (--holders == 0) {
        SDL_Quit();
    }
}

}  // namespace noughts
