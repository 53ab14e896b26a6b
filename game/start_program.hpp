// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "console/console.hpp"
#include "console/program_end.hpp"

namespace noughts {

// The program: fills the tables, zeroes the score, seeds the generator and runs the cycle of
// title, games and results until the program ends; returns how it ended.
ProgramEnd StartProgram(Console& console);

}  // namespace noughts
