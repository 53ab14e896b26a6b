// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/browser/canvas_layout.hpp"

namespace noughts {

// Puts the picture and the key pad where LayOutPage says (canvas_layout.hpp). web/page.js
// measures the room it has and asks the module, so that the rule lives in one place, tested
// natively.
void PlacePage(const CssRect& area, double devicePixelRatio, bool padShown, bool touchScreen);

}  // namespace noughts
