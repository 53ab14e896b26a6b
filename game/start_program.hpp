// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/console.hpp"

namespace noughts {

// The program: fills the tables, zeroes the score, seeds the generator and runs the cycle of
// title, games and results until the player leaves. Ends the process through EndProgram.
[[noreturn]] void StartProgram(Console& console);

}  // namespace noughts
