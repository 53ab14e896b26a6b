// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/screen_model.hpp"

#include <algorithm>
#include <cassert>

namespace noughts {

namespace {

// Applies the text-output rules to a grid of cells, a logical cursor and the current colours.
// Text, spaces and tabs all go through PutChar, which may leave the cursor in column 81 as a
// pending wrap; the next character or line end resolves it through LineEnd, which moves down or
// scrolls. Blanked rows take the colours current at that moment, so colours must be set before
// clearing.
int Index(int row, int column) {
    assert(row >= 1 && row <= ScreenModel::rows);
    assert(column >= 1 && column <= ScreenModel::columns);
    return (row - 1) * ScreenModel::columns + (column - 1);
}

}  // namespace

Cell ScreenModel::At(int row, int column) const {
    Cell cell = cells_[Index(row, column)];
    if (pressed_ && pressed_->Contains(row, column)) {
        // Reverse video: the background has no bright colours, so a bright foreground comes
        // back as its dark one.
        const Attribute written = cell.attribute;
        cell.attribute.foreground = written.background;
        // Bright yellow on blue (14 on 1) comes back as 1 on 6, since 14 & 7 is 6; only the
        // returned copy changes.
        cell.attribute.background = static_cast<std::uint8_t>(written.foreground & 7);
    }
    return cell;
}

void ScreenModel::SetPressed(std::optional<CellRect> pressed) {
    if (pressed != pressed_) {
        pressed_ = pressed;
        ++revision_;
    }
}

Cell& ScreenModel::CellAt(int row, int column) {
    return cells_[Index(row, column)];
}

bool ScreenModel::AnyBlinking() const {
    return std::any_of(cells_.begin(), cells_.end(),
                       [](const Cell& cell) { return cell.attribute.blink; });
}

void ScreenModel::SetColours(int foreground, int background, int border) {
    foreground_ = foreground;
    background_ = background;
    // The attribute byte has 4 bits of foreground, 3 of background and the blink bit; colour
    // numbers 16..31 are the BASIC way of asking for that bit.
    attribute_ = Attribute{static_cast<std::uint8_t>(foreground & 15),
                           static_cast<std::uint8_t>(background & 7), (foreground & 16) != 0};
    // Only the border shows at once; new text colours wait for the next write, so they leave the
    // revision alone.
    if (border != border_) {
        border_ = border;
        ++revision_;
    }
}

void ScreenModel::Clear() {
    for (int row = 1; row <= rows; ++row) {
        BlankRow(row);
    }
    cursorRow_ = 1;
    cursorColumn_ = 1;
    ++revision_;
}

void ScreenModel::MoveCursor(int row, int column) {
    PlaceCursor(std::clamp(row, 1, rows), std::clamp(column, 1, columns));
}

void ScreenModel::PlaceCursor(int row, int column) {
    assert(row >= 1 && row <= rows && column >= 1 && column <= columns + 1);
    if (row == cursorRow_ && column == cursorColumn_) {
        return;
    }
    cursorRow_ = row;
    cursorColumn_ = column;
    ++revision_;
}

void ScreenModel::SetCursorVisible(bool visible) {
    if (visible != cursorVisible_) {
        cursorVisible_ = visible;
        ++revision_;
    }
}

void ScreenModel::PutChar(std::uint8_t code) {
    // Wrapping waits until here, so filling column 80 of row 24 does not scroll until something
    // more is written.
    if (cursorColumn_ > columns) {
        LineEnd();
    }
    CellAt(cursorRow_, cursorColumn_) = Cell{code, attribute_};
    ++cursorColumn_;
    ++revision_;
}

void ScreenModel::LineEnd() {
    cursorColumn_ = 1;
    if (cursorRow_ < textRows) {
        ++cursorRow_;
    } else {
        // Also from row 25: the cursor lands on the last text row, and row 25 keeps its cells.
        ScrollTextArea();
        cursorRow_ = textRows;
    }
    ++revision_;
}

void ScreenModel::WriteText(const char* data, int length, bool lineEnd) {
    // Five characters fit from column 76 (76 + 5 - 1 = 80) but from 77 move whole to the next
    // line. In column 1 a line end would gain nothing, so longer text wraps in PutChar.
    if (length > 0 && cursorColumn_ != 1 && cursorColumn_ + length - 1 > columns) {
        LineEnd();
    }
    for (int i = 0; i < length; ++i) {
        PutChar(static_cast<std::uint8_t>(data[i]));
    }
    if (lineEnd) {
        LineEnd();
    }
}

void ScreenModel::WriteSpaces(int count) {
    if (count <= 0) {
        return;
    }
    // Whole lines drop out: 85 writes 5 spaces, 80 writes none.
    for (int i = 0; i < count % columns; ++i) {
        PutChar(' ');
    }
}

void ScreenModel::TabTo(int column) {
    // Columns past 80 wrap round: 100 becomes 20, 81 becomes 1.
    const int target = column <= 0 ? 1 : (column - 1) % columns + 1;
    if (cursorColumn_ > target) {
        LineEnd();
    }
    while (cursorColumn_ < target) {
        PutChar(' ');
    }
}

void ScreenModel::BlankRow(int row) {
    std::fill_n(cells_.begin() + Index(row, 1), columns, Cell{' ', attribute_});
}

void ScreenModel::ScrollTextArea() {
    // The end iterator is row 25's first cell, which is excluded. Copying forwards suits the
    // overlap, as the destination starts before the source.
    std::copy(cells_.begin() + Index(2, 1), cells_.begin() + Index(textRows + 1, 1),
              cells_.begin() + Index(1, 1));
    BlankRow(textRows);
    ++scrollCount_;
}

}  // namespace noughts
