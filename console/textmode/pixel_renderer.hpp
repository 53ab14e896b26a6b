// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/screen_model.hpp"
#include "console/textmode/blink_clock.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts {

// Paints the screen into `frame` as the colour text mode's character generator did:
// - each glyph's 8 columns in the cell's foreground, the rest of the cell in its background;
// - the ninth column repeats the eighth for the line-drawing codes C0 to DF, so that lines
//   and boxes join across cells, and is background for every other code;
// - blinking cells in their hidden phase show only their background;
// - the cursor, where the screen shows it and while its phase is on, is an underline on the
//   cell's scan lines 13 and 14 in the cell's foreground colour.
void RenderFrame(const ScreenModel& screen, const Font8x16& font, BlinkPhase phase,
                 PixelFrame& frame);

// The same for the text rows `firstRow` to `lastRow` (1..25) alone, and the border: a front end
// that knows which rows changed repaints only those.
void RenderRows(const ScreenModel& screen, const Font8x16& font, BlinkPhase phase, int firstRow,
                int lastRow, PixelFrame& frame);

}  // namespace noughts
