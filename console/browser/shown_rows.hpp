// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <optional>

#include "console/screen_model.hpp"
#include "console/textmode/blink_clock.hpp"

namespace noughts {

// The text rows as the canvas last showed them, so that a new frame repaints only the rows it
// changes: a blink phase changes a few rows, the cursor's one row, a typed key one or two.
class ShownRows {
public:
    struct Range {
        int first = 1;  // 1..25
        int last = 1;
        friend constexpr bool operator==(Range, Range) = default;
    };

    // The rows where `screen` in `phase` differs from what was shown, from the first to the
    // last of them (all rows the first time and after Forget), or none; what is to be shown is
    // taken for shown from now on.
    std::optional<Range> Update(const ScreenModel& screen, BlinkPhase phase);
    void Forget() { known_ = false; }

private:
    bool known_ = false;
    std::array<Cell, ScreenModel::rows * ScreenModel::columns> cells_{};
    // Where the cursor's underline is drawn, or row 0 when it is not.
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
};

}  // namespace noughts
