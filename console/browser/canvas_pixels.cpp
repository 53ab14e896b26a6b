// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_pixels.hpp"

namespace noughts {

void CopyToCanvasBytes(const PixelFrame& frame, std::span<std::uint8_t, canvasBytes> rgba) {
    std::uint8_t* out = rgba.data();
    for (const std::uint32_t pixel : frame.pixels) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = static_cast<std::uint8_t>(pixel >> 24);
    }
}

}  // namespace noughts
