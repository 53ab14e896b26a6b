// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/screen_model.hpp"

namespace noughts {

// A cell as the display shows it in the cells' blink phase: in the hidden phase a blinking
// character shows only its background, as the PC's display adapter drew it. The result never
// blinks.
constexpr Cell ShownCell(const Cell& cell, bool cellsVisible) {
    const Attribute a = cell.attribute;
    if (a.blink && !cellsVisible) {
        return Cell{32, Attribute{a.background, a.background, false}};
    }
    return Cell{cell.code, Attribute{a.foreground, a.background, false}};
}

}  // namespace noughts
