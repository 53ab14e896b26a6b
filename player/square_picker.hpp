// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <bitset>

namespace noughts {

// Squares 1..9 that qualify for a move; bit 0 is unused.
using SquareSet = std::bitset<10>;

// Where the computer's random picks come from. The choosers decide which squares qualify;
// the picker takes one of them. The game picks with the console's generator; tests substitute
// a picker that they control or enumerate.
class SquarePicker {
public:
    virtual ~SquarePicker() = default;
    // Returns one square of `allowed`, which is never empty.
    virtual int Pick(const SquareSet& allowed) = 0;
};

}  // namespace noughts
