// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/canvas_layout.hpp"

#include <algorithm>
#include <cmath>

#include "console/textmode/frame_fit.hpp"
#include "console/textmode/pixel_frame.hpp"

namespace noughts {

namespace {

// The pad is four keys each way with gaps of 4 CSS pixels around them (web/index.html); a finger
// needs keys of 44 CSS pixels, and more than 72 only spreads them apart.
constexpr int padKeys = 4;
constexpr double padGapCss = 4;
constexpr double smallestPadCss = padKeys * 44 + (padKeys + 1) * padGapCss;
constexpr double largestPadCss = padKeys * 72 + (padKeys + 1) * padGapCss;
// Wider keys than these are no easier to hit: the pad stays centred below the picture.
constexpr double widestPadCss = 480;

CanvasLayout LayOutInDevicePixels(int deviceWidth, int deviceHeight, double ratio,
                                  bool touchScreen) {
    // The picture filled to the side that limits it, in whole device pixels.
    int width = deviceWidth;
    int height = deviceWidth * PixelFrame::height / PixelFrame::width;
    if (height > deviceHeight) {
        height = deviceHeight;
        width = deviceHeight * PixelFrame::width / PixelFrame::height;
    }
    const FrameFit fit = FitFrame(deviceWidth, deviceHeight);
    const bool fits = fit.width <= deviceWidth && fit.height <= deviceHeight;
    // A whole multiple is kept while a picture pixel is at least half a CSS pixel, and on a
    // touch screen, whose every CSS pixel counts, while it takes nine tenths of the room's
    // side that limits it.
    const bool fillsRoom = !touchScreen || 10 * fit.width >= 9 * width;
    if (fits && 2 * fit.scale >= ratio && fillsRoom) {
        return CanvasLayout{
            fit.left / ratio, fit.top / ratio, fit.width / ratio, fit.height / ratio, true, 1};
    }
    const int left = (deviceWidth - width) / 2;
    const int top = (deviceHeight - height) / 2;
    const int prescale = std::max(1, (width + PixelFrame::width - 1) / PixelFrame::width);
    return CanvasLayout{left / ratio, top / ratio, width / ratio, height / ratio, false, prescale};
}

}  // namespace

PageLayout LayOutPage(const CssRect& area, double devicePixelRatio, bool padShown,
                      bool touchScreen) {
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The picture starts on a whole device pixel, so that a whole multiple stays exact.
    const double left = std::ceil(area.left * ratio) / ratio;
    const double top = std::ceil(area.top * ratio) / ratio;
    const double right = std::max(left, std::floor((area.left + area.width) * ratio) / ratio);
    const double bottom = std::max(top, std::floor((area.top + area.height) * ratio) / ratio);
    CssRect picture{left, top, right - left, bottom - top};
    CssRect pad;
    if (padShown) {
        const auto padSide = [](double room, double along) {
            const double wanted = std::clamp(room, smallestPadCss, largestPadCss);
            return std::floor(std::min(wanted, along));
        };
        if (picture.height > picture.width) {
            const double room =
                picture.height - picture.width * PixelFrame::height / PixelFrame::width;
            const double height = padSide(room, picture.height);
            const double width = std::min(picture.width, widestPadCss);
            pad = CssRect{left + std::floor((picture.width - width) / 2), bottom - height, width,
                          height};
            picture.height -= height;
        } else {
            const double room =
                picture.width - picture.height * PixelFrame::width / PixelFrame::height;
            const double width = padSide(room, picture.width);
            const double height = std::min(picture.height, largestPadCss);
            pad = CssRect{right - width, top + std::floor((picture.height - height) / 2), width,
                          height};
            picture.width -= width;
        }
    }
    // A pad of whole CSS pixels leaves a part device pixel at some ratios, which the picture must
    // not take: filled, it would reach under the pad. The sums above may come a hair short of a
    // whole device pixel that is there.
    const auto wholeDevicePixels = [ratio](double css) {
        return static_cast<int>(std::floor(css * ratio + 1e-6));
    };
    CanvasLayout canvas = LayOutInDevicePixels(
        wholeDevicePixels(picture.width), wholeDevicePixels(picture.height), ratio, touchScreen);
    canvas.left += picture.left;
    canvas.top += picture.top;
    return PageLayout{canvas, pad};
}

}  // namespace noughts
