// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

#include "console/pit_time.hpp"
#include "console/program_end.hpp"
#include "console/screen_model.hpp"
#include "console/speaker.hpp"
#include "console/time_of_day.hpp"

namespace noughts {

class KeyQueue;

// A moment at which a sleep ends. `onTime`: it is a deadline of the console's, whose waits
// pace the tones and animations, and must not end late; otherwise it is the platform's own
// next wake (a blink), which may come a fraction of a millisecond late.
struct Wake {
    PitDuration at{0};
    bool onTime = true;
};

// What the console needs from the machine it runs on: the terminal, the window, the web page,
// or the headless platform of the tests (scripted keys, a virtual clock that jumps instead of
// sleeping, recorded tones, the cells to inspect). A platform does only its own I/O; the
// console runs the one loop that waits for keys, deadlines and the tones, and asks the
// platform to take in its input, to say when it needs to wake for itself, and to sleep.
// All calls come from the game's one thread.
class Platform {
public:
    virtual ~Platform() = default;

    // --- Clock
    // Monotonic time since the platform started.
    virtual PitDuration Now() = 0;
    virtual TimeOfDay LocalTime() = 0;

    // --- Input, for the console's wait loop
    // Takes in, without blocking, what the platform's input has delivered: typed keys go into
    // `keys` through TypeKey and the pointer's presses, moves and releases through PointAt, in
    // the order they came, and the platform's own events (signals, a window's events) are
    // handled; what it shows is brought up to the blink phase of the moment.
    virtual void CollectInput(KeyQueue& keys) = 0;
    // When the platform must be served again without any input (the next change of the blink
    // phase of something it shows, the end of an unfinished escape sequence, ...), or nullopt
    // when only input can change anything.
    virtual std::optional<PitDuration> NextWake() = 0;
    // Blocks in the kernel, or gives the browser's event loop back, until `wake` (never, when
    // nullopt) or until input arrives, whichever comes first. May return early.
    virtual void Sleep(std::optional<Wake> wake) = 0;
    // Drops every key typed but not yet collected.
    virtual void DiscardPendingKeys() = 0;
    // The end that the platform's host asked for (the window was closed, the terminal hung up,
    // a termination signal came), once it has asked.
    virtual std::optional<ProgramEnd> EndRequest() = 0;

    // --- Display
    // The first SetUpScreen of the run: the display switches to the 80 x 25 colour text mode.
    virtual void EnterTextMode() = 0;
    // Shows the screen as it now is, cursor included. Called at the end of every console
    // operation that changed it; `screen` outlives the platform's use of it.
    virtual void Present(const ScreenModel& screen) = 0;

    // --- Sound
    virtual Speaker& Sound() = 0;
};

}  // namespace noughts
