// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

namespace noughts {

// The one owner of SDL's lifetime in the process. SDL keeps process-wide state (its
// subsystems, its hints, its signal handling); the speaker's device thread and the window
// both use it, and neither may shut it down under the other. Each user holds an SdlSubsystem
// for as long as it uses SDL. The first holder sets the hints that every user relies on (the
// program's own code owns the signals, never SDL), each holder starts and stops only its own
// subsystem, and the last one to go shuts SDL down. Holders may come and go on any thread, and
// one holder's slow start (the sound server that does not answer) never holds up another's;
// each subsystem has one holder at a time (the speaker holds audio, the window video).
class SdlSubsystem {
public:
    // `flags`: SDL_INIT_AUDIO, SDL_INIT_VIDEO, ... Check Ready() for success.
    explicit SdlSubsystem(std::uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

    bool Ready() const { return ready_; }

private:
    std::uint32_t flags_ = 0;
    bool ready_ = false;
};

}  // namespace noughts
