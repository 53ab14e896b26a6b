// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts {

// Where the page puts the canvas that holds the 720 x 400 picture, in CSS pixels.
struct CanvasLayout {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    // True when every picture pixel covers a square of whole device pixels, drawn
    // nearest-neighbour; false when the window is too small for the picture and it is shrunk.
    bool wholeMultiple = true;
    friend constexpr bool operator==(const CanvasLayout&, const CanvasLayout&) = default;
};

// The layout in a window of `cssWidth` x `cssHeight` CSS pixels at `devicePixelRatio` device
// pixels per CSS pixel: the largest whole multiple of the picture in device pixels that fits,
// centred on whole device pixels. A window smaller than the picture shrinks it to fit rather
// than cut it, so that the whole screen stays in view.
CanvasLayout LayOutCanvas(double cssWidth, double cssHeight, double devicePixelRatio);

}  // namespace noughts
