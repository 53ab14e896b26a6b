// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// What a cell of the board holds. The values are those of the board text that the position
// book is written in: '0', '1' and '2'.
enum CellValue : int { Empty = 0, PlayerMark = 1, ComputerMark = 2 };

}  // namespace noughts
