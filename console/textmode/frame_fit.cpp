// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/frame_fit.hpp"

#include <algorithm>

#include "console/textmode/pixel_frame.hpp"

namespace noughts {

// Takes the smaller of the whole multiples that fit each way: 1920 x 1080 gives 2, a 1440 x 800
// picture at (240, 140). A width of 640 gives left -40.
FrameFit FitFrame(int outputWidth, int outputHeight) {
    FrameFit fit;
    fit.scale =
        std::max(1, std::min(outputWidth / PixelFrame::width, outputHeight / PixelFrame::height));
    fit.width = fit.scale * PixelFrame::width;
    fit.height = fit.scale * PixelFrame::height;
    fit.left = (outputWidth - fit.width) / 2;
    fit.top = (outputHeight - fit.height) / 2;
    return fit;
}

}  // namespace noughts
