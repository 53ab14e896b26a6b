// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_pixels.hpp"

#include <cassert>

namespace noughts {

// Turns packed pixels into ImageData bytes one row at a time, writing only inside the rectangle:
// the rest of the buffer keeps what earlier calls left there, and an empty rectangle writes
// nothing.
void CopyToCanvasBytes(const PixelFrame& frame, const PixelRect& rect,
                       std::span<std::uint8_t, canvasBytes> rgba) {
    assert(rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= PixelFrame::width &&
           rect.y + rect.height <= PixelFrame::height);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        // Counted in pixels, not bytes: x 8 on row 2 is 2 * 720 + 8 = 1448, so its bytes start at
        // 5792.
        const auto first = static_cast<std::size_t>(y * PixelFrame::width + rect.x);
        std::uint8_t* out = rgba.data() + first * 4;
        for (std::size_t i = first; i < first + static_cast<std::size_t>(rect.width); ++i) {
            // Shifts give the same byte order on every machine: 0xFF112233 goes out as 11, 22, 33,
            // FF.
            const std::uint32_t pixel = frame.pixels[i];
            *out++ = static_cast<std::uint8_t>(pixel >> 16);
            *out++ = static_cast<std::uint8_t>(pixel >> 8);
            *out++ = static_cast<std::uint8_t>(pixel);
            *out++ = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
}

}  // namespace noughts
