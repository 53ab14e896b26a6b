// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/pixel_renderer.hpp"

#include <algorithm>

#include "console/textmode/palette.hpp"
#include "console/textmode/shown_cell.hpp"

namespace noughts {

namespace {

// Turns the text screen into pixels one cell at a time. RenderFrame walks the grid, LookAt settles
// what a cell shows in the blink phase, and PaintCell writes that look into the cell's 9 x 16
// block of the frame. PaintCell sees the look and never the screen, so equal looks in one font
// paint equal pixels. No state is kept between calls.
constexpr std::uint32_t opaque = 0xFF000000;
constexpr std::uint8_t firstLineDrawing = 0xC0;
constexpr std::uint8_t lastLineDrawing = 0xDF;
constexpr int cursorFirstScanLine = 13;
constexpr int cursorLastScanLine = 14;

}  // namespace

CellLook LookAt(const ScreenModel& screen, BlinkPhase phase, int row, int column) {
    const bool cursorHere = screen.CursorVisible() && phase.cursorVisible &&
                            row == screen.CursorRow() && column == screen.VisibleCursorColumn();
    const Cell& cell = screen.At(row, column);
    // The underline's colour comes from the screen's cell, because ShownCell gives a hidden
    // character its background as foreground. Without the underline it is 0, so that looks which
    // paint the same also compare equal.
    return CellLook{ShownCell(cell, phase.cellsVisible), cursorHere,
                    cursorHere ? cell.attribute.foreground : std::uint8_t{0}};
}

void PaintCell(const CellLook& look, const Font8x16& font, int row, int column, PixelFrame& frame) {
    const Cell& cell = look.shown;
    const std::uint32_t foreground = opaque | PaletteRgb(cell.attribute.foreground);
    const std::uint32_t background = opaque | PaletteRgb(cell.attribute.background);
    const bool ninthRepeatsEighth = cell.code >= firstLineDrawing && cell.code <= lastLineDrawing;
    // Rows and columns count from 1 and are not checked here: cell (8, 40) starts at pixel x = 39
    // * 9 = 351, y = 7 * 16 = 112.
    const int top = (row - 1) * PixelFrame::cellHeight;
    const int left = (column - 1) * PixelFrame::cellWidth;
    for (int scanLine = 0; scanLine < PixelFrame::cellHeight; ++scanLine) {
        std::uint32_t* out =
            &frame.pixels[static_cast<std::size_t>(top + scanLine) * PixelFrame::width +
                          static_cast<std::size_t>(left)];
        if (look.underline && scanLine >= cursorFirstScanLine && scanLine <= cursorLastScanLine) {
            // The cursor covers the whole character clock, ninth column included.
            std::fill_n(out, PixelFrame::cellWidth, opaque | PaletteRgb(look.underlineColour));
            continue;
        }
        const unsigned bits = font.Row(cell.code, scanLine);
        for (int x = 0; x < Font8x16::glyphWidth; ++x) {
            out[x] = (bits & (0x80u >> x)) != 0 ? foreground : background;
        }
        // Bit 0 is the eighth column: a row of FF lights nine pixels for code C4, but eight for
        // B3.
        const bool ninthLit = ninthRepeatsEighth && (bits & 1u) != 0;
        out[Font8x16::glyphWidth] = ninthLit ? foreground : background;
    }
}

void RenderFrame(const ScreenModel& screen, const Font8x16& font, BlinkPhase phase,
                 PixelFrame& frame) {
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            PaintCell(LookAt(screen, phase, row, column), font, row, column, frame);
        }
    }
    frame.borderRgb = PaletteRgb(screen.BorderColour());
}

}  // namespace noughts
