// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/screen_model.hpp"
#include "console/textmode/blink_clock.hpp"
#include "console/textmode/frame_painter.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts {

// The picture of the text screen that a pixel front end (the window, the page) shows: the
// screen last presented, painted with the console font in the blink phase of the moment, and
// painted again only where the screen or what it shows of the blink phase changed. The front
// end hands on what changed to its own output.
class PixelScreen {
public:
    explicit PixelScreen(Font8x16 font) : font_(std::move(font)) {}

    // The screen to show from now on; it outlives this object.
    void Show(const ScreenModel& screen) { screen_ = &screen; }
    bool Showing() const { return screen_ != nullptr; }

    // What a paint changed in the picture.
    struct Change {
        std::optional<PixelRect> cells{};  // the cells painted anew
        bool border = false;               // the border colour is new
    };
    // Brings the picture up to date with the screen in `phase`; nullopt when nothing changed
    // since the last paint (and before the first Show).
    std::optional<Change> Paint(BlinkPhase phase);
    // The same in the phase at `sinceStart`, the time since the front end started.
    std::optional<Change> PaintAt(std::chrono::nanoseconds sinceStart) {
        return Paint(blink_clock::PhaseAt(sinceStart));
    }
    // The next moment after `sinceStart` at which the picture changes by itself (a blink of
    // something it shows), or nullopt.
    std::optional<std::chrono::nanoseconds> NextChange(std::chrono::nanoseconds sinceStart) const;

    const PixelFrame& Frame() const { return painter_.Frame(); }

private:
    Font8x16 font_;
    FramePainter painter_{};
    const ScreenModel* screen_ = nullptr;
    std::optional<std::uint64_t> paintedRevision_{};
    BlinkPhase paintedPhase_{};
    std::optional<std::uint32_t> paintedBorderRgb_{};
};

}  // namespace noughts
