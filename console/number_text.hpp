// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/text.hpp"

namespace noughts {

// The text that BASIC's PRINT gives a single-precision number, without the blank that PRINT
// writes after it: a blank or a minus sign, then at most seven significant digits in fixed
// form (no 0 before the point: ".5") or, for large and small magnitudes, in exponent form
// ("1.234568E+07"). 0.5 gives " .5", -1 gives "-1", 10000000 gives " 1E+07".
Text NumberText(float value);

}  // namespace noughts
