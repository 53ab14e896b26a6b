// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/shown_blink.hpp"

namespace noughts {

// Narrows the blink clock to what the screen shows, so that a turn nobody can see causes neither a
// repaint nor a wake-up.
BlinkPhase ShownPhase(const ScreenModel& screen, BlinkPhase phase) {
    return BlinkPhase{phase.cellsVisible || !screen.AnyBlinking(),
                      phase.cursorVisible || !screen.CursorVisible()};
}

std::optional<std::chrono::nanoseconds> NextShownChange(const ScreenModel& screen,
                                                        std::chrono::nanoseconds sinceStart) {
    const bool cursor = screen.CursorVisible();
    if (!cursor && !screen.AnyBlinking()) {
        return std::nullopt;
    }
    // While the cursor shows, its turns every 8 frames are asked for; they include the cells'
    // turns every 16.
    return blink_clock::NextChange(sinceStart, cursor);
}

}  // namespace noughts
