// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/frame_fit.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

struct FitCase {
    int outputWidth;
    int outputHeight;
    FrameFit fit;
};

TEST(FrameFit, LargestWholeMultipleCentred) {
    const FitCase cases[] = {
        {720, 400, {1, 0, 0, 720, 400}},        {1440, 800, {2, 0, 0, 1440, 800}},
        {1500, 900, {2, 30, 50, 1440, 800}},    {2160, 1300, {3, 0, 50, 2160, 1200}},
        {3840, 2160, {5, 120, 80, 3600, 2000}},  // the height allows 5, the width 5
        {1439, 2000, {1, 359, 800, 720, 400}},   // one pixel short of 2x in width
        {700, 300, {1, -10, -50, 720, 400}},     // too small: the middle shows
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(FitFrame(c.outputWidth, c.outputHeight), c.fit)
            << c.outputWidth << " x " << c.outputHeight;
    }
}

}  // namespace
}  // namespace noughts
