// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_layout.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

struct LayoutCase {
    double cssWidth;
    double cssHeight;
    double devicePixelRatio;
    CanvasLayout layout;
};

TEST(CanvasLayout, LargestWholeMultipleOfDevicePixelsCentred) {
    const LayoutCase cases[] = {
        {720, 400, 1, {0, 0, 720, 400, true}},
        {1280, 720, 1, {280, 160, 720, 400, true}},
        {1920, 1080, 1, {240, 140, 1440, 800, true}},
        // 2560 x 1440 device pixels take 3 x: 2160 x 1200 of them, half as many CSS pixels.
        {1280, 720, 2, {100, 60, 1080, 600, true}},
        // 1500 x 900 device pixels take 2 x, at a third of a CSS pixel's precision.
        {1000, 600, 1.5, {20, 50 / 1.5, 960, 800 / 1.5, true}},
        // 1439.5 x 800 device pixels: the half pixel does not count, so 1 x.
        {959.66, 533.34, 1.5, {359 / 1.5, 200 / 1.5, 480, 400 / 1.5, true}},
        // 1439.55 x 800.1 device pixels: the part pixel does not count, however near a whole
        // one it comes, so 1 x still.
        {959.7, 533.4, 1.5, {359 / 1.5, 200 / 1.5, 480, 400 / 1.5, true}},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(LayOutCanvas(c.cssWidth, c.cssHeight, c.devicePixelRatio), c.layout)
            << c.cssWidth << " x " << c.cssHeight << " at " << c.devicePixelRatio;
    }
}

TEST(CanvasLayout, AWindowSmallerThanThePictureShrinksItWhole) {
    const LayoutCase cases[] = {
        {600, 300, 1, {30, 0, 540, 300, false}},   // the height limits
        {360, 640, 1, {0, 220, 360, 200, false}},  // a phone held upright
        {360, 640, 2, {0, 220, 360, 200, true}},   // its 720 device pixels fit 1 x
        {719, 400, 1, {0, 0, 719, 399, false}},    // one pixel short
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(LayOutCanvas(c.cssWidth, c.cssHeight, c.devicePixelRatio), c.layout)
            << c.cssWidth << " x " << c.cssHeight << " at " << c.devicePixelRatio;
    }
}

}  // namespace
}  // namespace noughts
