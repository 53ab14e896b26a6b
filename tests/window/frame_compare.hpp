// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <vector>

#include "console/screen_model.hpp"
#include "console/textmode/pixel_frame.hpp"
#include "console/textmode/psf_font.hpp"
#include "tests/window/x_client.hpp"

namespace noughts::window_test {

// The pictures that a window may show of `screen` at some moment: one for each blink phase
// of the cells and of the cursor, without repeats.
std::vector<PixelFrame> FramesOf(const ScreenModel& screen, const Font8x16& font);

// Where `capture` differs from `frame` drawn as the window must draw it: scaled by the largest
// whole number that fits the capture's size, centred, the surround in the frame's border
// colour. Empty when every pixel matches.
std::string Difference(const Capture& capture, const PixelFrame& frame);

// Writes `capture` as a binary PPM picture, for a person to look at when a test fails.
void WritePpm(const Capture& capture, const std::string& path);

}  // namespace noughts::window_test
