// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/textmode/psf_font.hpp"

namespace noughts::bench {

// A rectangle of a window's pixels as the X server held them, 0xRRGGBB, with the size of the
// whole window, which decides where the picture stands in it.
struct WindowPixels {
    int windowWidth = 0;
    int windowHeight = 0;
    int x = 0;  // the rectangle, in window pixels
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// One cell as the window shows it: the character whose glyph it shows, and its colours.
struct ReadCell {
    std::uint8_t code = 32;
    int foreground = -1;  // 0..15; -1 for a colour outside the palette
    int background = -1;
    bool cursor = false;  // the cursor's underline covers scan lines 13 and 14
};

// Reads the text screen back from a window's pixels, cell by cell, through the glyphs of the
// console font: what a person sees in the window, not what the program meant to show.
class PixelScreen {
public:
    explicit PixelScreen(const Font8x16& font);

    // The cell at (row, column), counted from 1, of a window whose picture stands where
    // FitFrame puts it; nullopt when `pixels` does not hold the cell or it shows no glyph of
    // the font in two colours of the palette.
    std::optional<ReadCell> CellAt(const WindowPixels& pixels, int row, int column) const;
    // The characters of a row; '?' for a cell that shows no glyph.
    std::string RowText(const WindowPixels& pixels, int row) const;
    // Whether `text` stands on some row.
    bool Shows(const WindowPixels& pixels, const std::string& text) const;
    // The window pixels of the cell at (row, column), for a grab of that cell alone.
    void CellBounds(int windowWidth, int windowHeight, int row, int column, int& x, int& y,
                    int& width, int& height) const;

private:
    std::map<std::array<std::uint8_t, 16>, std::uint8_t> codeOfGlyph_;
    // The same with scan lines 13 and 14 left blank, for a cell under the cursor.
    std::map<std::array<std::uint8_t, 16>, std::uint8_t> codeUnderCursor_;
};

}  // namespace noughts::bench
