// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/random_generator.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

// Checks the random generator against exact worked values: reseeding from a time of day, the steps
// that follow, the start state and the range of the results. The comparisons can be exact because
// Next returns a 24-bit state divided by 2^24, which a float holds without rounding.
constexpr float twoTo24 = 16777216.0f;

TEST(RandomGenerator, ReseedAtMidnightGivesTheWorkedValues) {
    RandomGenerator random;
    random.Reseed(RandomGenerator::SecondsSinceMidnight(TimeOfDay{0, 0, 0, 0}));
    // The start state 0x050000 has a low byte of 0, so the low byte that Reseed keeps adds nothing
    // here.
    EXPECT_EQ(random.State(), 0u);
    EXPECT_EQ(random.Next(), 12820163.0f / twoTo24);
    EXPECT_EQ(random.Next(), 6000250.0f / twoTo24);
    EXPECT_EQ(random.Next(), 1792853.0f / twoTo24);
}

TEST(RandomGenerator, ReseedAtNoonGivesTheWorkedValue) {
    RandomGenerator random;
    random.Reseed(RandomGenerator::SecondsSinceMidnight(TimeOfDay{12, 0, 0, 0}));
    // Noon is 43200 seconds; it sets the upper 16 bits to 0x58E5 above a low byte that is still 0.
    EXPECT_EQ(random.State(), 0x58E500u);
    EXPECT_EQ(random.Next(), 9236419.0f / twoTo24);
}

TEST(RandomGenerator, ReseedKeepsTheLowByte) {
    RandomGenerator random;
    random.Next();  // 327680 * 16598013 + 12820163 leaves a low byte that is not 0
    const std::uint32_t lowByte = random.State() & 0xFF;
    ASSERT_NE(lowByte, 0u);
    random.Reseed(43200.0f);
    EXPECT_EQ(random.State(), 0x58E500u | lowByte);
}

TEST(RandomGenerator, StartsFromTheFixedState) {
    RandomGenerator random;
    EXPECT_EQ(random.State(), 0x050000u);
    const float first = random.Next();
    EXPECT_EQ(first * twoTo24, static_cast<float>(random.State()));
}

TEST(RandomGenerator, TimeOfDayHasHundredthsInSinglePrecision) {
    EXPECT_EQ(RandomGenerator::SecondsSinceMidnight(TimeOfDay{23, 59, 59, 99}), 86399.99f);
    EXPECT_EQ(RandomGenerator::SecondsSinceMidnight(TimeOfDay{0, 0, 1, 50}), 1.5f);
}

TEST(RandomGenerator, ValuesStayBelowOne) {
    RandomGenerator random;
    // The largest state, 2^24 - 1, gives the largest float below 1.
    for (int i = 0; i < (1 << 16); ++i) {
        const float r = random.Next();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

}  // namespace
}  // namespace noughts
