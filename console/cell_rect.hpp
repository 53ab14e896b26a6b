// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// A rectangle of screen cells, rows and columns counted from 1, both ends included.
struct CellRect {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;

    constexpr bool Contains(int row, int column) const {
        return row >= top && row <= bottom && column >= left && column <= right;
    }
    friend constexpr bool operator==(const CellRect&, const CellRect&) = default;
};

}  // namespace noughts
