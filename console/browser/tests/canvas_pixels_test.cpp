// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace noughts {
namespace {

// Checks how CopyToCanvasBytes turns a frame of 32-bit pixels into the bytes of a canvas. The
// first test copies a whole frame and looks at single pixels for byte order and position; the
// second copies one rectangle over a filled buffer and checks every byte, inside the rectangle and
// outside it.
TEST(CanvasPixels, EachPixelBecomesRedGreenBlueAlphaInReadingOrder) {
    PixelFrame frame;
    frame.pixels.front() = 0xFF123456;
    frame.pixels[1] = 0xFFAA5500;                  // brown, right of it
    frame.pixels[PixelFrame::width] = 0xFF55FFFF;  // light cyan, below it
    frame.pixels.back() = 0x80ABCDEF;              // alpha is carried over too
    std::vector<std::uint8_t> rgba(canvasBytes);
    CopyToCanvasBytes(frame, PixelRect{0, 0, PixelFrame::width, PixelFrame::height},
                      std::span<std::uint8_t, canvasBytes>{rgba});
    const auto bytesAt = [&rgba](std::size_t pixel) {
        // Pixel n takes bytes 4n to 4n + 3, widened to int so that a failure prints plain numbers.
        return std::vector<int>(rgba.begin() + static_cast<std::ptrdiff_t>(pixel * 4),
                                rgba.begin() + static_cast<std::ptrdiff_t>(pixel * 4 + 4));
    };
    EXPECT_EQ(bytesAt(0), (std::vector<int>{0x12, 0x34, 0x56, 0xFF}));
    EXPECT_EQ(bytesAt(1), (std::vector<int>{0xAA, 0x55, 0x00, 0xFF}));
    EXPECT_EQ(bytesAt(PixelFrame::width), (std::vector<int>{0x55, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytesAt(frame.pixels.size() - 1), (std::vector<int>{0xAB, 0xCD, 0xEF, 0x80}));
    EXPECT_EQ(bytesAt(2), (std::vector<int>{0, 0, 0, 0}));  // PixelFrame starts all zero
}

TEST(CanvasPixels, ARectangleCopiesItsPixelsAloneToTheirPlaces) {
    PixelFrame frame;
    std::fill(frame.pixels.begin(), frame.pixels.end(), 0xFF0000AA);  // blue
    // 7 is none of the values that a copied blue pixel has (0, 0xAA, 0xFF), so a byte left alone
    // can be told from one written.
    std::vector<std::uint8_t> rgba(canvasBytes, 7);
    const PixelRect cells{9 * 3, 16 * 2, 9 * 2, 16};  // row 3, columns 4 and 5
    CopyToCanvasBytes(frame, cells, std::span<std::uint8_t, canvasBytes>{rgba});
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const auto x = static_cast<int>(i / 4 % PixelFrame::width);
        const auto y = static_cast<int>(i / 4 / PixelFrame::width);
        const bool copied =
            x >= cells.x && x < cells.x + cells.width && y >= cells.y && y < cells.y + cells.height;
        // 0xFF0000AA gives red 0, green 0, blue 0xAA at offset 2 and alpha 0xFF at offset 3.
        const int expected = !copied ? 7 : i % 4 == 2 ? 0xAA : i % 4 == 3 ? 0xFF : 0;
        ASSERT_EQ(rgba[i], expected) << x << ", " << y;
    }
}

}  // namespace
}  // namespace noughts
