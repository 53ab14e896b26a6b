// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

#include "console/screen_model.hpp"

namespace noughts {

// The screen's text for the page's screen-reader region: the 25 rows in order, one line each
// ('\n' between them), every cell's code page 437 glyph as its Unicode character in UTF-8, and
// no blanks at a row's end. What blinks is text all the same: the reader is not told blinks.
std::string ScreenText(const ScreenModel& screen);

}  // namespace noughts
