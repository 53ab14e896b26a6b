// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/frame_painter.hpp"

#include <algorithm>

#include "console/textmode/palette.hpp"

namespace noughts {

// Compares each cell's look with the look it was last painted in, repaints the cells that differ
// and grows a box around them.
std::optional<PixelRect> FramePainter::Paint(const ScreenModel& screen, const Font8x16& font,
                                             BlinkPhase phase) {
    // The box starts inside out, so the first painted cell sets all four edges.
    int firstRow = ScreenModel::rows + 1;
    int lastRow = 0;
    int firstColumn = ScreenModel::columns + 1;
    int lastColumn = 0;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            const CellLook look = LookAt(screen, phase, row, column);
            CellLook& painted =
                painted_[static_cast<std::size_t>((row - 1) * ScreenModel::columns + column - 1)];
            // Before the first paint a look may equal its default entry although no pixels were
            // drawn.
            if (paintedOnce_ && look == painted) {
                continue;
            }
            PaintCell(look, font, row, column, frame_);
            painted = look;
            firstRow = std::min(firstRow, row);
            lastRow = std::max(lastRow, row);
            firstColumn = std::min(firstColumn, column);
            lastColumn = std::max(lastColumn, column);
        }
    }
    paintedOnce_ = true;
    // Set on each call, even when nullopt is returned.
    frame_.borderRgb = PaletteRgb(screen.BorderColour());
    if (lastRow == 0) {
        return std::nullopt;
    }
    // A change in row 2, column 3 alone gives x 18, y 16, width 9, height 16.
    return PixelRect{(firstColumn - 1) * PixelFrame::cellWidth,
                     (firstRow - 1) * PixelFrame::cellHeight,
                     (lastColumn - firstColumn + 1) * PixelFrame::cellWidth,
                     (lastRow - firstRow + 1) * PixelFrame::cellHeight};
}

}  // namespace noughts
