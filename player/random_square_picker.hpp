// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <functional>

#include "player/square_picker.hpp"

namespace noughts {

// The game's picker: a random square is 1 plus the integer part of 9 x RandomUnit, taken
// again, with a fresh RandomUnit value each time, until it is one of the allowed squares.
// Every allowed square is thus equally likely.
class RandomSquarePicker final : public SquarePicker {
public:
    // `randomUnit` gives the next value r of the generator, 0 <= r < 1.
    explicit RandomSquarePicker(std::function<float()> randomUnit);

    int Pick(const SquareSet& allowed) override;

private:
    std::function<float()> randomUnit_{};
};

}  // namespace noughts
