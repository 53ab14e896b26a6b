// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/screen_model.hpp"

namespace noughts {

// Hands the screen's text (screen_text.hpp) to the page's region for screen readers, which
// shows it and announces what changed once the screen settles (web/page.js).
void ShowScreenText(const ScreenModel& screen);

}  // namespace noughts
