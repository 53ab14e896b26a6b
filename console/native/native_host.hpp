// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <memory>

#include "console/pit_time.hpp"
#include "console/speaker.hpp"
#include "console/time_of_day.hpp"

namespace noughts {

// Whether a native front end sounds, or stays silent with no audio device opened (--mute).
enum class SoundOutput { speaker, muted };

// What the native front ends (the terminal and the window) share: the steady clock and the
// instant it counts from, the kernel's timer slack, the local time of day, and the sound
// output, which is the SDL speaker or the silence of a muted game.
class NativeHost {
public:
    using SteadyTime = std::chrono::steady_clock::time_point;

    // Opens the sound output in the background, so that start-up never waits for the device.
    explicit NativeHost(SoundOutput sound);

    PitDuration Now() const { return FromNanoseconds(std::chrono::steady_clock::now() - epoch_); }
    TimeOfDay LocalTime() const;
    // The steady-clock instant of a platform time, rounded up.
    SteadyTime SteadyAt(PitDuration time) const { return epoch_ + ToNanosecondsCeil(time); }
    // Time since the start, for the blink clock.
    std::chrono::nanoseconds SinceStart(SteadyTime time) const { return time - epoch_; }

    Speaker& Sound() { return *speaker_; }

private:
    SteadyTime epoch_ = std::chrono::steady_clock::now();
    std::unique_ptr<Speaker> speaker_;
};

}  // namespace noughts
