// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "console/key.hpp"
#include "console/pit_time.hpp"
#include "console/screen_model.hpp"
#include "console/time_of_day.hpp"
#include "console/tone.hpp"

namespace noughts {

class KeyQueue;

// What the console needs from the machine it runs on. Two implementations: the real one
// (terminal, audio device, steady clock) and a headless one for tests (scripted keys, a
// virtual clock that jumps instead of sleeping, recorded tones, the cells to inspect).
// All calls come from the game's one thread.
class Platform {
public:
    virtual ~Platform() = default;

    // --- Clock
    // Monotonic time since the platform started.
    virtual PitDuration Now() = 0;
    virtual TimeOfDay LocalTime() = 0;

    // --- Keyboard
    // Moves every key typed so far into `keys`, in order, without blocking.
    virtual void CollectKeys(KeyQueue& keys) = 0;
    // Blocks in the kernel until `deadline` has passed (when given) or, with `untilKey`,
    // until `keys` is not empty, collecting keys meanwhile. Returns at once when either
    // already holds. Without a deadline `untilKey` must be set.
    virtual void Wait(KeyQueue& keys, std::optional<PitDuration> deadline, bool untilKey) = 0;
    // Drops every key typed but not yet collected.
    virtual void DiscardPendingKeys() = 0;

    // --- Display
    // The first SetUpScreen of the run: the display switches to the 80 x 25 colour text mode.
    virtual void EnterTextMode() = 0;
    // Shows the screen as it now is, cursor included. Called at the end of every console
    // operation that changed it.
    virtual void Present(const ScreenModel& screen) = 0;

    // --- Sound
    // Sounds `tone` at its start time on this clock. Tones arrive in order and never overlap.
    virtual void QueueTone(const Tone& tone) = 0;
    // Silences the tone sounding and drops the queued ones.
    virtual void StopTones() = 0;
    // The console's alert sound, at once.
    virtual void Alert() = 0;

    // --- Process
    // Stops the sound, restores the display as it was before EnterTextMode and ends the
    // process with `status`.
    [[noreturn]] virtual void Exit(int status) = 0;
};

}  // namespace noughts
