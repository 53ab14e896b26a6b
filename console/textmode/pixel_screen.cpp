// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/pixel_screen.hpp"

#include "console/textmode/palette.hpp"
#include "console/textmode/shown_blink.hpp"

namespace noughts {

// Repaints only when something visible may have changed. The phase is first reduced to what the
// screen shows of it, then compared with the revision, phase and border colour of the last paint;
// the painter then finds the cells that differ.
std::optional<PixelScreen::Change> PixelScreen::Paint(BlinkPhase phase) {
    if (screen_ == nullptr) {
        return std::nullopt;
    }
    const BlinkPhase shown = ShownPhase(*screen_, phase);
    const std::uint32_t borderRgb = PaletteRgb(screen_->BorderColour());
    if (paintedRevision_ == screen_->Revision() && paintedPhase_ == shown &&
        paintedBorderRgb_ == borderRgb) {
        return std::nullopt;
    }
    paintedRevision_ = screen_->Revision();
    paintedPhase_ = shown;
    Change change;
    change.cells = painter_.Paint(*screen_, font_, shown);
    // Compared before the new colour is stored. Before the first paint the optional is empty and
    // so unequal to every colour, which reports the border as new.
    change.border = paintedBorderRgb_ != borderRgb;
    paintedBorderRgb_ = borderRgb;
    if (!change.cells && !change.border) {
        return std::nullopt;
    }
    return change;
}

std::optional<std::chrono::nanoseconds> PixelScreen::NextChange(
    std::chrono::nanoseconds sinceStart) const {
    if (screen_ == nullptr) {
        return std::nullopt;
    }
    return NextShownChange(*screen_, sinceStart);
}

}  // namespace noughts
