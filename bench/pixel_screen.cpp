// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/pixel_screen.hpp"

#include "console/screen_model.hpp"
#include "console/textmode/frame_fit.hpp"
#include "console/textmode/palette.hpp"
#include "console/textmode/pixel_frame.hpp"

namespace noughts::bench {

namespace {

// Reads text back from the pixels of a window by matching its cells against the font. The
// constructor turns the font into two maps from glyph bitmap to character code, one for plain
// cells and one for cells under the cursor. CellAt reduces a cell to two colours and looks its
// bitmap up with either one as the ink; RowText and Shows search whole rows through it.
int PaletteIndex(std::uint32_t rgb) {
    for (std::size_t i = 0; i < textModePalette.size(); ++i) {
        if (textModePalette[i] == rgb) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

PixelScreen::PixelScreen(const Font8x16& font) {
    // Glyphs that several codes share (the blanks) read as the first code with it; the blank
    // comes first.
    for (int i = 0; i < 256; ++i) {
        // Codes go from 32 to 255, then 0 to 31; emplace keeps the first entry for a bitmap, so
        // this order decides which code wins.
        const auto code = static_cast<std::uint8_t>((i + 32) % 256);
        std::array<std::uint8_t, 16> rows{};
        for (int row = 0; row < 16; ++row) {
            rows[static_cast<std::size_t>(row)] = font.Row(code, row);
        }
        codeOfGlyph_.emplace(rows, code);
        // The cursor hides rows 13 and 14, so glyphs that differ only there share one key and read
        // as the first of them.
        rows[13] = 0;
        rows[14] = 0;
        codeUnderCursor_.emplace(rows, code);
    }
}

// Rows and columns count from 1 and the result is in window pixels: at scale 2, column 3 starts 4
// x cellWidth right of fit.left.
void PixelScreen::CellBounds(int windowWidth, int windowHeight, int row, int column, int& x, int& y,
                             int& width, int& height) const {
    const FrameFit fit = FitFrame(windowWidth, windowHeight);
    x = fit.left + (column - 1) * PixelFrame::cellWidth * fit.scale;
    y = fit.top + (row - 1) * PixelFrame::cellHeight * fit.scale;
    width = PixelFrame::cellWidth * fit.scale;
    height = PixelFrame::cellHeight * fit.scale;
}

std::optional<ReadCell> PixelScreen::CellAt(const WindowPixels& pixels, int row, int column) const {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    CellBounds(pixels.windowWidth, pixels.windowHeight, row, column, left, top, width, height);
    const int scale = width / PixelFrame::cellWidth;
    // The pixels may cover only part of the window; a cell not wholly inside them is refused
    // before px and py are formed.
    if (left < pixels.x || top < pixels.y || left + width > pixels.x + pixels.width ||
        top + height > pixels.y + pixels.height) {
        return std::nullopt;
    }
    // One sample of each picture pixel of the glyph's eight columns.
    std::array<std::array<std::uint32_t, 8>, 16> sample{};
    std::optional<std::uint32_t> first;
    std::optional<std::uint32_t> second;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int px = left + x * scale - pixels.x;
            const int py = top + y * scale - pixels.y;
            const std::uint32_t rgb =
                pixels
                    .pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(pixels.width) +
                            static_cast<std::size_t>(px)];
            sample[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = rgb;
            if (!first) {
                first = rgb;
            } else if (rgb != *first && !second) {
                second = rgb;
            } else if (rgb != *first && rgb != *second) {
                return std::nullopt;
            }
        }
    }
    // With one colour, ink and paper cannot be told apart: a glyph with every pixel set reads as a
    // blank too.
    if (!second) {
        return ReadCell{32, PaletteIndex(*first), PaletteIndex(*first), false};
    }
    for (const auto& [foreground, background] :
         {std::pair{*first, *second}, std::pair{*second, *first}}) {
        std::array<std::uint8_t, 16> rows{};
        for (std::size_t y = 0; y < 16; ++y) {
            for (std::size_t x = 0; x < 8; ++x) {
                if (sample[y][x] == foreground) {
                    // The leftmost pixel is the top bit: ink at x = 0 and x = 3 gives 0x80 | 0x10
                    // = 0x90.
                    rows[y] = static_cast<std::uint8_t>(rows[y] | (0x80u >> x));
                }
            }
        }
        // Plain glyphs are tried first, so one whose own rows 13 and 14 are full is not taken for
        // a cursor.
        if (const auto found = codeOfGlyph_.find(rows); found != codeOfGlyph_.end()) {
            return ReadCell{found->second, PaletteIndex(foreground), PaletteIndex(background),
                            false};
        }
        if (rows[13] == 0xFF && rows[14] == 0xFF) {
            rows[13] = 0;
            rows[14] = 0;
            if (const auto found = codeUnderCursor_.find(rows); found != codeUnderCursor_.end()) {
                return ReadCell{found->second, PaletteIndex(foreground), PaletteIndex(background),
                                true};
            }
        }
    }
    return std::nullopt;
}

// An unreadable cell still adds a character, '?', so an index in the string is the column minus 1.
// Codes above 127 stay single bytes, not UTF-8.
std::string PixelScreen::RowText(const WindowPixels& pixels, int row) const {
    std::string text;
    for (int column = 1; column <= ScreenModel::columns; ++column) {
        const auto cell = CellAt(pixels, row, column);
        text.push_back(cell ? static_cast<char>(cell->code) : '?');
    }
    return text;
}

// A text that runs over the end of a row is not found, as each row is searched alone.
bool PixelScreen::Shows(const WindowPixels& pixels, const std::string& text) const {
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        if (RowText(pixels, row).find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace noughts::bench
