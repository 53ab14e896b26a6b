// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/pixel_frame.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace noughts {
namespace {

// Checks how frame pixels map to text cells, on both sides of cell edges, at the frame's first and
// last pixel and one pixel beyond each side, where no cell is expected.
struct CellCase {
    long x;
    long y;
    std::optional<std::pair<int, int>> cell;
};

TEST(PixelFrameCell, EachPixelLiesInTheCellOfNineByItsSixteen) {
    // Cells are (row, column) from 1: pixel (359, 199) gives row 199 / 16 + 1 = 13 and column 359
    // / 9 + 1 = 40.
    const CellCase cases[] = {
        {0, 0, std::pair{1, 1}},  {8, 15, std::pair{1, 1}},      {9, 15, std::pair{1, 2}},
        {8, 16, std::pair{2, 1}}, {359, 199, std::pair{13, 40}}, {719, 399, std::pair{25, 80}},
        {720, 0, std::nullopt},   {0, 400, std::nullopt},        {-1, 0, std::nullopt},
        {0, -1, std::nullopt},
    };
    for (const CellCase& each : cases) {
        EXPECT_EQ(PixelFrame::CellAt(each.x, each.y), each.cell) << each.x << ", " << each.y;
    }
}

}  // namespace
}  // namespace noughts
