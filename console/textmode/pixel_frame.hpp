// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace noughts {

// One picture of the 80 x 25 text screen as the colour text mode put it out: cells of 9 x 16
// pixels, 720 x 400 in all, row by row from the top left, each pixel 0xFFRRGGBB. The border
// colour is what the display showed around that picture.
struct PixelFrame {
    static constexpr int cellWidth = 9;
    static constexpr int cellHeight = 16;
    static constexpr int width = 80 * cellWidth;
    static constexpr int height = 25 * cellHeight;

    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(width * height);
    std::uint32_t borderRgb = 0;  // 0xRRGGBB

    // The cell (row, column, from 1) that the picture's pixel (x, y) lies in; none off the
    // picture.
    static constexpr std::optional<std::pair<int, int>> CellAt(long x, long y) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return std::nullopt;
        }
        return std::pair{static_cast<int>(y / cellHeight) + 1, static_cast<int>(x / cellWidth) + 1};
    }

    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
    }
};

}  // namespace noughts
