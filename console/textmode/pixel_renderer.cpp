// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/pixel_renderer.hpp"

#include <algorithm>
#include <cassert>
#include <optional>

#include "console/textmode/palette.hpp"
#include "console/textmode/shown_cell.hpp"

namespace noughts {

namespace {

constexpr std::uint32_t opaque = 0xFF000000;
constexpr std::uint8_t firstLineDrawing = 0xC0;
constexpr std::uint8_t lastLineDrawing = 0xDF;
constexpr int cursorFirstScanLine = 13;
constexpr int cursorLastScanLine = 14;

// `cell` as shown in this blink phase; `cursorRgb` is the underline's colour when the cursor
// stands here.
void PaintCell(const Cell& cell, const Font8x16& font, int top, int left,
               std::optional<std::uint32_t> cursorRgb, PixelFrame& frame) {
    const std::uint32_t foreground = opaque | PaletteRgb(cell.attribute.foreground);
    const std::uint32_t background = opaque | PaletteRgb(cell.attribute.background);
    const bool ninthRepeatsEighth = cell.code >= firstLineDrawing && cell.code <= lastLineDrawing;
    for (int scanLine = 0; scanLine < PixelFrame::cellHeight; ++scanLine) {
        std::uint32_t* out =
            &frame.pixels[static_cast<std::size_t>(top + scanLine) * PixelFrame::width +
                          static_cast<std::size_t>(left)];
        if (cursorRgb && scanLine >= cursorFirstScanLine && scanLine <= cursorLastScanLine) {
            // The cursor covers the whole character clock, ninth column included.
            std::fill_n(out, PixelFrame::cellWidth, opaque | *cursorRgb);
            continue;
        }
        const unsigned bits = font.Row(cell.code, scanLine);
        for (int x = 0; x < Font8x16::glyphWidth; ++x) {
            out[x] = (bits & (0x80u >> x)) != 0 ? foreground : background;
        }
        const bool ninthLit = ninthRepeatsEighth && (bits & 1u) != 0;
        out[Font8x16::glyphWidth] = ninthLit ? foreground : background;
    }
}

}  // namespace

void RenderFrame(const ScreenModel& screen, const Font8x16& font, BlinkPhase phase,
                 PixelFrame& frame) {
    RenderRows(screen, font, phase, 1, ScreenModel::rows, frame);
}

void RenderRows(const ScreenModel& screen, const Font8x16& font, BlinkPhase phase, int firstRow,
                int lastRow, PixelFrame& frame) {
    assert(firstRow >= 1 && lastRow <= ScreenModel::rows);
    const bool cursorShown = screen.CursorVisible() && phase.cursorVisible;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            const Cell& cell = screen.At(row, column);
            const bool cursorHere =
                cursorShown && row == screen.CursorRow() && column == screen.VisibleCursorColumn();
            const std::optional<std::uint32_t> cursorRgb =
                cursorHere ? std::optional{PaletteRgb(cell.attribute.foreground)} : std::nullopt;
            PaintCell(ShownCell(cell, phase.cellsVisible), font, (row - 1) * PixelFrame::cellHeight,
                      (column - 1) * PixelFrame::cellWidth, cursorRgb, frame);
        }
    }
    frame.borderRgb = PaletteRgb(screen.BorderColour());
}

}  // namespace noughts
