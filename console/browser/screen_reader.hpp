// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>

#include "console/browser/announcer.hpp"
#include "console/screen_model.hpp"

namespace noughts {

// The page's regions for screen readers: whenever the screen changed, it is handed the
// screen's text (screen_text.hpp), which a reader reads on demand, and the sentences that say
// what happened (announcer.hpp), which the page announces once the screen settles
// (web/page.js).
class ScreenReaderText {
public:
    explicit ScreenReaderText(const AnnouncerCues& cues) : announcer_(cues) {}

    // The screen to follow from now on; it outlives this object.
    void Follow(const ScreenModel& screen) { screen_ = &screen; }
    // Hands the text and what is to be announced over if the screen changed since the last
    // time.
    void Update();

private:
    const ScreenModel* screen_ = nullptr;
    std::optional<std::uint64_t> shownRevision_{};
    Announcer announcer_;
};

}  // namespace noughts
