// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/native/local_time.hpp"

#include <algorithm>
#include <ctime>

namespace noughts {

// Reads the clock once, so seconds and hundredths belong to the same instant; the division
// truncates, so 999,999,999 ns gives 99 hundredths.
TimeOfDay LocalTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                     static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace noughts
