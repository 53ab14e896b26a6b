// SPDX-License-Identifier: GPL-2.0-or-later

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "player/random_square_picker.hpp"
#include "tests/support/scripted_picker.hpp"

namespace noughts {
namespace {

// Tests the picker with scripted values in place of a random generator: first how a value maps to
// a square, then how refused squares lead to another try.
SquareSet AllSquares() {
    return test::Squares({1, 2, 3, 4, 5, 6, 7, 8, 9});
}

TEST(RandomSquarePicker, MapsTheUnitIntervalOntoNineEqualParts) {
    struct Case {
        float r;
        int square;
    };
    // Nine times this value is still below 9, so it gives square 9, not 10.
    const float belowOne = std::nextafter(1.0f, 0.0f);
    // 0.11 and 0.12 straddle the first boundary: 0.99 truncates to 0, 1.08 to 1.
    const Case cases[] = {
        {0.0f, 1}, {0.11f, 1}, {0.12f, 2}, {0.5f, 5}, {0.88f, 8}, {0.89f, 9}, {belowOne, 9},
    };
    for (const Case& c : cases) {
        RandomSquarePicker picker([&] { return c.r; });
        EXPECT_EQ(picker.Pick(AllSquares()), c.square) << "r = " << c.r;
    }
}

TEST(RandomSquarePicker, TakesOneValuePerTryUntilTheSquareQualifies) {
    const std::vector<float> values{0.05f, 0.95f, 0.3f, 0.7f};  // squares 1, 9, 3, 7
    std::size_t calls = 0;
    // at() throws if the picker asks for a fifth value.
    RandomSquarePicker picker([&] { return values.at(calls++); });
    EXPECT_EQ(picker.Pick(test::Squares({4, 7})), 7);
    EXPECT_EQ(calls, 4u);
}

}  // namespace
}  // namespace noughts
