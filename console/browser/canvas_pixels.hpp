// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>

#include "console/textmode/frame_painter.hpp"
#include "console/textmode/pixel_frame.hpp"

namespace noughts {

// The bytes of a canvas ImageData: red, green, blue and alpha for every pixel, row by row.
inline constexpr std::size_t canvasBytes =
    static_cast<std::size_t>(PixelFrame::width) * PixelFrame::height * 4;

// Copies the pixels of `frame` (0xFFRRGGBB) within `rect` into the same places of `rgba`, as
// ImageData bytes.
void CopyToCanvasBytes(const PixelFrame& frame, const PixelRect& rect,
                       std::span<std::uint8_t, canvasBytes> rgba);

}  // namespace noughts
