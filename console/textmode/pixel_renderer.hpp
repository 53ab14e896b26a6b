// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/screen_model.hpp"
#include "console/textmode/blink_clock.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts {

// What one cell shows in a blink phase: its character and colours as ShownCell gives them,
// and whether the cursor's underline is drawn over it, in the cell's own foreground colour
// (also while a blinking character is hidden).
struct CellLook {
    Cell shown{};
    bool underline = false;
    std::uint8_t underlineColour = 0;  // 0..15; 0 without the underline
    friend constexpr bool operator==(const CellLook&, const CellLook&) = default;
};

CellLook LookAt(const ScreenModel& screen, BlinkPhase phase, int row, int column);

// Paints `look` into the cell at (row, column) of `frame`, as the colour text mode's character
// generator did:
// - the glyph's 8 columns in the cell's foreground, the rest of the cell in its background;
// - the ninth column repeats the eighth for the line-drawing codes C0 to DF, so that lines
//   and boxes join across cells, and is background for every other code;
// - the cursor's underline covers the cell's scan lines 13 and 14, all nine columns, in the
//   cell's foreground colour.
void PaintCell(const CellLook& look, const Font8x16& font, int row, int column, PixelFrame& frame);

// Paints the whole screen into `frame`, each cell as LookAt and PaintCell give it: blinking
// cells in their hidden phase show only their background; the cursor, where the screen shows
// it and while its phase is on, is the underline. The border colour goes with the frame.
void RenderFrame(const ScreenModel& screen, const Font8x16& font, BlinkPhase phase,
                 PixelFrame& frame);

}  // namespace noughts
