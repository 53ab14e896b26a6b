// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <bitset>

namespace noughts {

// Squares 1..9 that qualify for a move; bit 0 is unused.
using SquareSet = std::bitset<10>;

// Where the computer's random picks come from. The choosers decide which squares qualify;
// the draw picks one of them. The game draws from the console's generator; tests substitute
// a draw that they control or enumerate.
class SquareDraw {
public:
    virtual ~SquareDraw() = default;
    // Returns one square of `allowed`, which is never empty.
    virtual int Draw(const SquareSet& allowed) = 0;
};

}  // namespace noughts
