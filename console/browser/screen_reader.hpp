// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>

#include "console/screen_model.hpp"

namespace noughts {

// The page's region for screen readers: it is handed the screen's text (screen_text.hpp)
// whenever the screen changed, and announces what changed once the screen settles
// (web/page.js).
class ScreenReaderText {
public:
    // The screen to follow from now on; it outlives this object.
    void Follow(const ScreenModel& screen) { screen_ = &screen; }
    // Hands the text over if the screen changed since the last time.
    void Update();

private:
    const ScreenModel* screen_ = nullptr;
    std::optional<std::uint64_t> shownRevision_{};
};

}  // namespace noughts
