// SPDX-License-Identifier: GPL-2.0-or-later

#include "player/random_square_picker.hpp"

#include <cassert>
#include <utility>

namespace noughts {

RandomSquarePicker::RandomSquarePicker(std::function<float()> randomUnit)
    : randomUnit_(std::move(randomUnit)) {
    assert(randomUnit_);
}

int RandomSquarePicker::Pick(const SquareSet& allowed) {
    assert(allowed.any() && !allowed.test(0));
    for (;;) {
        // The product is taken in double, where 9 x r is exact for every float r, so no value
        // below 1 can round up to 9 and give square 10.
        const double r = static_cast<double>(randomUnit_());
        assert(r >= 0.0 && r < 1.0);
        const int square = 1 + static_cast<int>(9.0 * r);
        if (allowed.test(static_cast<std::size_t>(square))) {
            return square;
        }
    }
}

}  // namespace noughts
