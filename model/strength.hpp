// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// The computer's strength. Each one has its row in the strength table of the player
// (player/strength_table.hpp), in this order: the digit that chooses it at the strength
// prompt, its name there and the chooser that plays it.
enum class Strength { Weak, Medium, Unbeatable };

}  // namespace noughts
