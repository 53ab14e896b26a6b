// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// A rectangle of the page, in CSS pixels.
struct CssRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    friend constexpr bool operator==(const CssRect&, const CssRect&) = default;
};

// Where the page puts the canvas that holds the 720 x 400 picture, in CSS pixels.
struct CanvasLayout {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    // True when every picture pixel covers a square of whole device pixels, drawn
    // nearest-neighbour; false when the picture is brought to its size smoothly.
    bool wholeMultiple = true;
    // When smooth: the whole multiple that the picture is first enlarged by, nearest-neighbour,
    // before the smooth step ("sharp bilinear"), so that the smoothing blurs only the one device
    // pixel at each edge between picture pixels. 1 when the picture is only shrunk.
    int prescale = 1;
    friend constexpr bool operator==(const CanvasLayout&, const CanvasLayout&) = default;
};

// Where the page puts the picture and the on-screen key pad.
struct PageLayout {
    CanvasLayout canvas;
    CssRect pad;  // empty when the pad is hidden
    friend constexpr bool operator==(const PageLayout&, const PageLayout&) = default;
};

// The layout in `area` (the visual viewport less the safe-area insets) at `devicePixelRatio`
// device pixels per CSS pixel. The picture takes the largest whole multiple of itself in device
// pixels that fits, centred on whole device pixels. Where that multiple shows a picture pixel
// smaller than half a CSS pixel (a phone: 3 device pixels to the CSS pixel, and one whole
// multiple is a third of the screen's width), text of 4.5 x 8 CSS pixels cannot be read, and
// the picture fills the area's width or height instead, enlarged by a whole multiple and then
// smoothly. An area smaller than the picture shrinks it to fit rather than cut it, so that the
// whole screen stays in view. On a `touchScreen` the picture also fills the room that way where
// the whole multiple would leave more than a tenth of the room's limiting side unused: a phone
// or a tablet has no CSS pixel to spare, where a desktop keeps exact pixels.
//
// With `padShown`, the key pad takes its part of the area first: below the picture when the
// area is taller than wide, at its right otherwise, never over it; its keys are at least 44 CSS
// pixels each way where the area has the room.
PageLayout LayOutPage(const CssRect& area, double devicePixelRatio, bool padShown,
                      bool touchScreen);

}  // namespace noughts
