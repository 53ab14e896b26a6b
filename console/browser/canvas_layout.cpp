// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_layout.hpp"

#include <algorithm>
#include <cmath>

#include "console/textmode/frame_fit.hpp"
#include "console/textmode/pixel_frame.hpp"

namespace noughts {

CanvasLayout LayOutCanvas(double cssWidth, double cssHeight, double devicePixelRatio) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int deviceWidth = std::max(1, static_cast<int>(std::floor(cssWidth * ratio)));
    const int deviceHeight = std::max(1, static_cast<int>(std::floor(cssHeight * ratio)));
    const FrameFit fit = FitFrame(deviceWidth, deviceHeight);
    if (fit.width <= deviceWidth && fit.height <= deviceHeight) {
        return CanvasLayout{fit.left / ratio, fit.top / ratio, fit.width / ratio,
                            fit.height / ratio, true};
    }
    // Shrunk to the side that limits it, in whole device pixels.
    int width = deviceWidth;
    int height = deviceWidth * PixelFrame::height / PixelFrame::width;
    if (height > deviceHeight) {
        height = deviceHeight;
        width = deviceHeight * PixelFrame::width / PixelFrame::height;
    }
    const int left = (deviceWidth - width) / 2;
    const int top = (deviceHeight - height) / 2;
    return CanvasLayout{left / ratio, top / ratio, width / ratio, height / ratio, false};
}

}  // namespace noughts
