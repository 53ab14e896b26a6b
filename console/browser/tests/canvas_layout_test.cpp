// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_layout.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace noughts {

void PrintTo(const CanvasLayout& layout, std::ostream* out) {
    *out << layout.width << " x " << layout.height << " at " << layout.left << ", " << layout.top
         << (layout.wholeMultiple ? " whole" : " smooth") << " prescaled " << layout.prescale;
}

void PrintTo(const CssRect& rect, std::ostream* out) {
    *out << rect.width << " x " << rect.height << " at " << rect.left << ", " << rect.top;
}

namespace {

struct LayoutCase {
    double cssWidth;
    double cssHeight;
    double devicePixelRatio;
    CanvasLayout layout;
};

void ExpectWindowLayouts(std::initializer_list<LayoutCase> cases) {
    for (const LayoutCase& c : cases) {
        const PageLayout page =
            LayOutPage(CssRect{0, 0, c.cssWidth, c.cssHeight}, c.devicePixelRatio, false, false);
        EXPECT_EQ(page.canvas, c.layout)
            << c.cssWidth << " x " << c.cssHeight << " at " << c.devicePixelRatio;
        EXPECT_EQ(page.pad, CssRect{});
    }
}

TEST(CanvasLayout, LargestWholeMultipleOfDevicePixelsCentred) {
    ExpectWindowLayouts({
        {720, 400, 1, {0, 0, 720, 400, true, 1}},
        {1280, 720, 1, {280, 160, 720, 400, true, 1}},
        {1920, 1080, 1, {240, 140, 1440, 800, true, 1}},
        // 2560 x 1440 device pixels take 3 x: 2160 x 1200 of them, half as many CSS pixels.
        {1280, 720, 2, {100, 60, 1080, 600, true, 1}},
        // 1500 x 900 device pixels take 2 x, at a third of a CSS pixel's precision.
        {1000, 600, 1.5, {20, 50 / 1.5, 960, 800 / 1.5, true, 1}},
        // 1439.5 x 800 device pixels: the half pixel does not count, so 1 x.
        {959.66, 533.34, 1.5, {359 / 1.5, 200 / 1.5, 480, 400 / 1.5, true, 1}},
        // 1439.55 x 800.1 device pixels: the part pixel does not count, however near a whole
        // one it comes, so 1 x still.
        {959.7, 533.4, 1.5, {359 / 1.5, 200 / 1.5, 480, 400 / 1.5, true, 1}},
        // A picture pixel of half a CSS pixel is still kept whole.
        {360, 640, 2, {0, 220, 360, 200, true, 1}},
        // A tablet: 1536 device pixels take 2 x, and a picture pixel is a CSS pixel.
        {768, 1024, 2, {24, 312, 720, 400, true, 1}},
    });
}

TEST(CanvasLayout, AWindowSmallerThanThePictureShrinksItWhole) {
    ExpectWindowLayouts({
        {600, 300, 1, {30, 0, 540, 300, false, 1}},   // the height limits
        {360, 640, 1, {0, 220, 360, 200, false, 1}},  // a phone held upright
        {719, 400, 1, {0, 0, 719, 399, false, 1}},    // one pixel short
        {1, 1, 1, {0, 0, 1, 0, false, 1}},            // a window resized to nothing
        {0, 0, 1, {0, 0, 0, 0, false, 1}},            // insets that take all of it
    });
}

TEST(CanvasLayout, APictureTooSmallToReadFillsTheWidthThroughAWholeMultiple) {
    ExpectWindowLayouts({
        // A phone upright: 1170 device pixels, where 1 x would be 240 CSS pixels wide. Made
        // 1440 wide nearest-neighbour, then brought to 1170 smoothly.
        {390, 844, 3, {0, 941 / 3.0, 390, 650 / 3.0, false, 2}},
        // 1455 device pixels: 2 x fits, a picture pixel of two thirds of a CSS pixel.
        {485, 844, 3, {7 / 3.0, 866 / 3.0, 480, 800 / 3.0, true, 1}},
        // A small screen on its side: the height limits, 780 device pixels.
        {600, 260, 3, {66, 0, 468, 260, false, 2}},
    });
}

TEST(PageLayout, ThePadLiesBelowThePictureUprightAndBesideItOnItsSide) {
    struct PadCase {
        CssRect area;
        double devicePixelRatio;
        CanvasLayout canvas;
        CssRect pad;
    };
    const PadCase cases[] = {
        // A phone upright: the pad's 4 x 72 CSS pixels of keys and their gaps at the bottom, as
        // wide as the screen, and the picture filling the width in the middle of the rest.
        {{0, 0, 390, 844}, 3, {0, 479 / 3.0, 390, 650 / 3.0, false, 2}, {0, 536, 390, 308}},
        // The same on its side: the pad at the right, its keys as narrow as a finger allows,
        // and the picture filling the width of the rest.
        {{0, 0, 844, 390}, 3, {0, 15, 648, 360, false, 3}, {648, 41, 196, 308}},
        // Safe-area insets move the area: the picture starts on a whole device pixel in it.
        {{47.3, 0, 749, 390},
         2,
         {47.5, (780 - 613) / 2 / 2.0, 552.5, 613 / 2.0, false, 2},
         {600, 41, 196, 308}},
        // A tablet upright: the pad no wider than 480 CSS pixels, centred.
        {{0, 0, 768, 1024}, 2, {24, 158, 720, 400, true, 1}, {144, 716, 480, 308}},
        // No room: the keys shrink to 44 CSS pixels, and the picture to what is left.
        {{0, 0, 300, 320}, 1, {(300 - 223) / 2, 0, 223, 124, false, 1}, {0, 124, 300, 196}},
    };
    for (const PadCase& c : cases) {
        const PageLayout page = LayOutPage(c.area, c.devicePixelRatio, true, true);
        EXPECT_EQ(page.canvas, c.canvas) << c.area.width << " x " << c.area.height;
        EXPECT_EQ(page.pad, c.pad) << c.area.width << " x " << c.area.height;
    }
}

TEST(PageLayout, OnATouchScreenThePictureFillsTheRoomThatAWholeMultipleLeaves) {
    struct RoomCase {
        CssRect area;
        double devicePixelRatio;
        bool padShown;
        bool touchScreen;
        CanvasLayout canvas;
    };
    const RoomCase cases[] = {
        // A small phone on its side: 471 x 375 CSS pixels beside the pad, where 1 x would take
        // 360 x 200. Filled to 942 device pixels, from a copy enlarged to 1440.
        {{0, 0, 667, 375}, 2, true, true, {0, 113 / 2.0, 471, 523 / 2.0, false, 2}},
        // Without a touch screen the same room keeps the whole multiple.
        {{0, 0, 667, 375}, 2, true, false, {(942 - 720) / 2 / 2.0, 175 / 2.0, 360, 200, true, 1}},
        // A phone on its side: 2 x is 1440 of the 1944 device pixels beside the pad.
        {{0, 0, 844, 390},
         3,
         true,
         false,
         {(1944 - 1440) / 2 / 3.0, 185 / 3.0, 480, 800 / 3.0, true, 1}},
        // The pad hidden by a hardware key: the whole screen is the room.
        {{0, 0, 667, 375}, 2, false, true, {0, 2, 667, 741 / 2.0, false, 2}},
        // A tablet on its side: 2 x takes 1440 of 1656 device pixels, less than nine tenths.
        {{0, 0, 1024, 768}, 2, true, true, {0, 154, 828, 460, false, 3}},
        // A tablet upright: 2 x takes 1440 of 1536, and stays.
        {{0, 0, 768, 1024}, 2, true, true, {24, 158, 720, 400, true, 1}},
        // Nine tenths exactly keep the whole multiple; a pixel more of room fills it.
        {{0, 0, 800, 600}, 1, false, true, {40, 100, 720, 400, true, 1}},
        {{0, 0, 801, 600}, 1, false, true, {0, 77, 801, 445, false, 2}},
        // 915 x 412 at 2.625: 2401.875 device pixels less a pad of 196 CSS pixels leave
        // 1886.5 device pixels, and the picture takes the 1886 whole ones.
        {{0, 0, 915, 412},
         2.625,
         true,
         true,
         {0, (1081 - 1047) / 2 / 2.625, 1886 / 2.625, 1047 / 2.625, false, 3}},
        // At a ratio of a fraction: 1050 x 1575 device pixels, where 1 x takes 720 x 400.
        {{0, 0, 600, 900},
         1.75,
         false,
         true,
         {0, (1575 - 583) / 2 / 1.75, 600, 583 / 1.75, false, 2}},
    };
    for (const RoomCase& c : cases) {
        const PageLayout page = LayOutPage(c.area, c.devicePixelRatio, c.padShown, c.touchScreen);
        EXPECT_EQ(page.canvas, c.canvas)
            << c.area.width << " x " << c.area.height << " at " << c.devicePixelRatio
            << (c.padShown ? " with the pad" : "") << (c.touchScreen ? " by touch" : "");
    }
}

}  // namespace
}  // namespace noughts
