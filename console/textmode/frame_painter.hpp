// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <optional>

#include "console/screen_model.hpp"
#include "console/textmode/blink_clock.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/textmode/pixel_renderer.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts {

// A part of the picture, in its pixels.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Keeps one picture of the screen up to date at the cost of what changed: each Paint paints
// only the cells whose look differs from the last Paint, so that a blinking cursor costs one
// cell, not a screen. The picture is always the one RenderFrame would paint.
class FramePainter {
public:
    // Brings the picture up to date with `screen` in `phase`. Returns the rectangle of cells
    // painted anew (the first Paint paints them all), or nullopt when no cell changed; the
    // border colour is not part of it.
    std::optional<PixelRect> Paint(const ScreenModel& screen, const Font8x16& font,
                                   BlinkPhase phase);
    const PixelFrame& Frame() const { return frame_; }

private:
    PixelFrame frame_{};
    std::array<CellLook, ScreenModel::rows * ScreenModel::columns> painted_{};
    bool paintedOnce_ = false;
};

}  // namespace noughts
