// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/window/frame_compare.hpp"

#include <cstdio>
#include <fstream>

#include "console/textmode/frame_fit.hpp"
#include "console/textmode/pixel_renderer.hpp"

namespace noughts::window_test {

namespace {

// Renders the pictures a window may show of a screen model and checks a captured window against
// one of them, pixel by pixel. FramesOf supplies a frame for each distinct blink phase, so a
// caller can try a capture against each without knowing the phase it was taken in. Difference
// stops at the first pixel that differs and describes it, with colours written as six hex digits,
// and WritePpm saves the capture itself.
std::string Hex(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
    return text;
}

}  // namespace

std::vector<PixelFrame> FramesOf(const ScreenModel& screen, const Font8x16& font) {
    std::vector<PixelFrame> frames;
    for (const bool cells : {true, false}) {
        for (const bool cursor : {true, false}) {
            // Skips a phase that could not look different. Blinking cells and a visible cursor
            // together give four frames, one of the two gives two, and neither gives one.
            if ((!cells && !screen.AnyBlinking()) || (!cursor && !screen.CursorVisible())) {
                continue;
            }
            PixelFrame frame;
            RenderFrame(screen, font, BlinkPhase{cells, cursor}, frame);
            frames.push_back(std::move(frame));
        }
    }
    return frames;
}

std::string Difference(const Capture& capture, const PixelFrame& frame) {
    const FrameFit fit = FitFrame(capture.width, capture.height);
    for (int y = 0; y < capture.height; ++y) {
        // Negative above the picture, as frameX is to its left. The range tests must come before
        // the division by the scale: -1 / 2 is 0 in C++ and would pass for the first frame pixel.
        const int frameY = y - fit.top;
        const bool rowInside = frameY >= 0 && frameY < fit.height;
        for (int x = 0; x < capture.width; ++x) {
            const int frameX = x - fit.left;
            const bool inside = rowInside && frameX >= 0 && frameX < fit.width;
            // At scale 2, offsets 6 and 7 into the picture both take their colour from frame pixel
            // 3.
            const std::uint32_t expected =
                inside ? frame.At(frameX / fit.scale, frameY / fit.scale) & 0xFFFFFFu
                       : frame.borderRgb;
            const std::uint32_t shown = capture.At(x, y);
            if (shown != expected) {
                std::string where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") of a " + std::to_string(capture.width) + " x " +
                                    std::to_string(capture.height) + " window at scale " +
                                    std::to_string(fit.scale) + ": ";
                if (inside) {
                    // Undoes the scale first, then the cell size, and counts from 1: at scale 2
                    // with cells 16 pixels high, offset 70 is frame pixel 35 and so cell row 3.
                    const int row = frameY / fit.scale / PixelFrame::cellHeight + 1;
                    const int column = frameX / fit.scale / PixelFrame::cellWidth + 1;
                    where +=
                        "cell row " + std::to_string(row) + ", column " + std::to_string(column);
                } else {
                    where += "the border";
                }
                return where + " shows " + Hex(shown) + " instead of " + Hex(expected);
            }
        }
    }
    return {};
}

void WritePpm(const Capture& capture, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << capture.width << " " << capture.height << "\n255\n";
    for (const std::uint32_t pixel : capture.pixels) {
        // Each cast keeps the low 8 bits, so the shifts need no mask: 0x123456 is written as the
        // bytes 0x12, 0x34, 0x56.
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                             static_cast<char>(pixel)};
        file.write(rgb, 3);
    }
}

}  // namespace noughts::window_test
