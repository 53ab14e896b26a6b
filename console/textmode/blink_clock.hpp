// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>

namespace noughts {

// What blinks is visible at a given moment. The colour text mode counted the frames of its
// 70 Hz display (a 28.322 MHz dot clock, 900 dots by 449 lines a frame): blinking characters
// showed for 16 frames and hid for 16, the cursor toggled every 8. Every front end asks here,
// so the terminal, the window and the browser blink together.
struct BlinkPhase {
    bool cellsVisible = true;   // blinking characters show their glyph
    bool cursorVisible = true;  // the cursor's underline is drawn
    friend constexpr bool operator==(BlinkPhase, BlinkPhase) = default;
};

namespace blink_clock {

inline constexpr int cellFrames = 16;   // frames in each phase of a blinking character
inline constexpr int cursorFrames = 8;  // frames in each phase of the cursor

// Both phases at `sinceStart` (time since the front end started); visible at 0.
BlinkPhase PhaseAt(std::chrono::nanoseconds sinceStart);

// The first moment after `sinceStart` at which the cells' phase changes, or with
// `withCursor` the cursor's phase as well (whichever comes first).
std::chrono::nanoseconds NextChange(std::chrono::nanoseconds sinceStart, bool withCursor);

}  // namespace blink_clock
}  // namespace noughts
