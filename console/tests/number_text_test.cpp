// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/number_text.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

// Checks the text that NumberText gives for a float: a blank or a minus sign, then at most seven
// significant digits, with no zero before the point. A table covers rounding and the change to the
// exponent form, and two tests cover scores that grow in halves. The blank that the console writes
// behind a number is not part of this text.
struct NumberCase {
    float value = 0.0f;
    const char* text = "";
};

class NumberTextTable : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextTable, WritesBasicNumberText) {
    EXPECT_EQ(NumberText(GetParam().value), GetParam().text);
}

// 9999999 still fits into seven digits, while 10000000 needs eight and gets an exponent. On the
// small side .0000012 has seven decimals and stays fixed, but .00000015 would need eight. 1.0e-40
// is too small for a float's full precision, so the nearest value shows as 9.999946E-41.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextTable,
    testing::Values(NumberCase{0.0f, " 0"}, NumberCase{-0.0f, " 0"}, NumberCase{0.5f, " .5"},
                    NumberCase{1.0f, " 1"}, NumberCase{1.5f, " 1.5"}, NumberCase{2.0f, " 2"},
                    NumberCase{10.5f, " 10.5"}, NumberCase{100.0f, " 100"}, NumberCase{-1.0f, "-1"},
                    NumberCase{-0.5f, "-.5"}, NumberCase{1234567.0f, " 1234567"},
                    NumberCase{10000000.0f, " 1E+07"}, NumberCase{12345678.0f, " 1.234568E+07"},
                    // An eighth digit of exactly 5 rounds up.
                    NumberCase{12345675.0f, " 1.234568E+07"}, NumberCase{0.0001f, " .0001"},
                    NumberCase{0.00000015f, " 1.5E-07"},
                    // Values that are not exact in binary come out at seven digits.
                    NumberCase{0.1f, " .1"}, NumberCase{0.3f, " .3"},
                    NumberCase{1.0f / 3.0f, " .3333333"}, NumberCase{2.0f / 3.0f, " .6666667"},
                    // Rounding at the 8th digit carries through seven nines.
                    NumberCase{99999.99609375f, " 100000"}, NumberCase{9999999.0f, " 9999999"},
                    NumberCase{99999992.0f, " 9.999999E+07"},
                    // The limits of the fixed form on both sides.
                    NumberCase{0.0000001f, " .0000001"}, NumberCase{0.00000001f, " 1E-08"},
                    NumberCase{0.0000012f, " .0000012"}, NumberCase{1e20f, " 1E+20"},
                    NumberCase{1e-20f, " 1E-20"}, NumberCase{3.0e38f, " 3E+38"},
                    NumberCase{1.0e-40f, " 9.999946E-41"}, NumberCase{123.456f, " 123.456"},
                    NumberCase{-12345678.0f, "-1.234568E+07"}));

// " 1.5" against " 2": a higher score can leave characters of the old one uncovered.
TEST(NumberText, ScoreThatGrowsFromOneAndAHalfToTwoGetsShorter) {
    EXPECT_EQ(NumberText(1.5f).size(), 4u);
    EXPECT_EQ(NumberText(2.0f).size(), 2u);
}

// Goes through the scores from 0 to 200. Only one half loses its zero: 1 gives " .5" and 3 gives "
// 1.5", while 0 itself is even and stays " 0".
TEST(NumberText, HalfScoresHaveNoZeroBeforeThePoint) {
    for (int halves = 0; halves <= 400; ++halves) {
        // Halves of this size are exact in a float, so no rounding can blur the comparison.
        const float score = static_cast<float>(halves) / 2.0f;
        const std::string whole = std::to_string(halves / 2);
        const std::string expected =
            halves % 2 == 0 ? " " + whole : " " + (halves == 1 ? std::string() : whole) + ".5";
        ASSERT_EQ(NumberText(score), expected) << score;
    }
}

}  // namespace
}  // namespace noughts
