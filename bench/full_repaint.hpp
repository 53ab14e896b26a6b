// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>

#include "tests/support/vt_screen.hpp"

namespace noughts::bench {

// The bytes a renderer without any memory of the previous frame would send to show `screen`:
// home the cursor, then all 25 rows of 80 cells, each row addressed, with an SGR sequence
// wherever the colours change from the cell before, the glyphs in UTF-8. It is the cost of
// repainting the whole screen at every update, the reference for the output figure.
std::size_t FullRepaintBytes(const test::VtScreen& screen);

}  // namespace noughts::bench
