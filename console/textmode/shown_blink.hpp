// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <optional>

#include "console/screen_model.hpp"
#include "console/textmode/blink_clock.hpp"

namespace noughts {

// The blink phase as far as `screen` shows it: a phase that nothing on the screen follows (no
// cell blinks, the cursor is hidden) counts as visible, so that its turn needs no new frame.
BlinkPhase ShownPhase(const ScreenModel& screen, BlinkPhase phase);

// The first moment after `sinceStart` at which the picture of `screen` changes by itself: the
// next turn of the cursor while it shows (which is also every turn of the cells), else of the
// cells while any of them blinks; nothing when nothing on the screen blinks.
std::optional<std::chrono::nanoseconds> NextShownChange(const ScreenModel& screen,
                                                        std::chrono::nanoseconds sinceStart);

}  // namespace noughts
