// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// The local time of day as the PC's clock gave it, to hundredths of a second.
struct TimeOfDay {
    int hours = 0;       // 0..23
    int minutes = 0;     // 0..59
    int seconds = 0;     // 0..59
    int hundredths = 0;  // 0..99
};

// The machine's local time of day now; a leap second reads as second 59.
TimeOfDay LocalTimeOfDay();

}  // namespace noughts
