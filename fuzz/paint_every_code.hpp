// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

#include "console/screen_model.hpp"
#include "console/textmode/pixel_renderer.hpp"
#include "console/textmode/psf_font.hpp"

namespace noughts::fuzz {

// What a font that its loader accepts must bear, for the font fuzzers: a whole screen of
// every code, painted.
inline void PaintEveryCode(const Font8x16& font) {
    ScreenModel screen;
    for (int code = 0; code < ScreenModel::columns * 4; ++code) {
        screen.PutChar(static_cast<std::uint8_t>(code));
    }
    static PixelFrame frame;
    RenderFrame(screen, font, {}, frame);
}

}  // namespace noughts::fuzz
