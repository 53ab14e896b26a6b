// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "bench/pixel_screen.hpp"

struct _XDisplay;

namespace noughts::bench {

// The benchmark's connection to the X server: it presses keys through XTest, as a keyboard
// would, and learns of every change of the game window's pixels from the DAMAGE extension
// the moment the server has made it, so that times on the screen are the server's own.
class XProbe {
public:
    using Clock = std::chrono::steady_clock;

    // Throws std::runtime_error when the server lacks XTest or DAMAGE.
    explicit XProbe(const std::string& display);
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    // Waits for the mapped top-level window of `pid` and watches its pixels from then on.
    bool WatchWindowOf(pid_t pid, Clock::duration limit);
    // Blocks in the kernel until the server reports a change of the watched window's pixels
    // or `deadline` passes. Returns the moment the report was read.
    std::optional<Clock::time_point> NextDamage(Clock::time_point deadline);
    // The watched window's pixels in the rectangle, or the whole window without one.
    WindowPixels Grab() const;
    WindowPixels Grab(int x, int y, int width, int height) const;
    // Presses and releases the key of the X keysym `name`, and returns the moment the two
    // events left for the server.
    Clock::time_point Press(const char* name);

private:
    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long damage_ = 0;
    int damageEvent_ = 0;
};

}  // namespace noughts::bench
