// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/time_of_day.hpp"

namespace noughts {

// The machine's local time of day now, in its time zone; a leap second reads as second 59.
TimeOfDay LocalTimeOfDay();

}  // namespace noughts
