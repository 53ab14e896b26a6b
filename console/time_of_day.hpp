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

}  // namespace noughts
