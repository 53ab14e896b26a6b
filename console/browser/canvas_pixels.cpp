// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_pixels.hpp"

#include <cassert>

namespace noughts {

void CopyToCanvasBytes(const PixelFrame& frame, int firstRow, int lastRow,
                       std::span<std::uint8_t, canvasBytes> rgba) {
    assert(firstRow >= 1 && firstRow <= lastRow &&
           lastRow * PixelFrame::cellHeight <= PixelFrame::height);
    const auto first =
        static_cast<std::size_t>((firstRow - 1) * PixelFrame::cellHeight * PixelFrame::width);
    const auto end = static_cast<std::size_t>(lastRow * PixelFrame::cellHeight * PixelFrame::width);
    std::uint8_t* out = rgba.data() + first * 4;
    for (std::size_t i = first; i < end; ++i) {
        const std::uint32_t pixel = frame.pixels[i];
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = static_cast<std::uint8_t>(pixel >> 24);
    }
}

}  // namespace noughts
