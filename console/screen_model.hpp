// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/cell_rect.hpp"

namespace noughts {

// Colours of one cell, as the PC's text-mode attribute byte holds them.
struct Attribute {
    std::uint8_t foreground = 7;  // 0..15
    std::uint8_t background = 0;  // 0..7
    bool blink = false;
    friend constexpr bool operator==(Attribute, Attribute) = default;
};

struct Cell {
    std::uint8_t code = 32;  // code page 437
    Attribute attribute{};
    friend constexpr bool operator==(Cell, Cell) = default;
};

// The 25 x 80 text screen: cells, logical cursor and colours, with the writing rules of the
// PC's text console (pending wrap, line end, scrolling of rows 1 to 24). Pure data and rules:
// no terminal behind it. Every coordinate counts from 1.
class ScreenModel {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;
    static constexpr int textRows = 24;  // rows 1..24 scroll; row 25 is the function-key line

    // --- Read side, used by the renderers.
    // The cell as it is shown: inside the pressed part, its colours swapped.
    Cell At(int row, int column) const;
    int CursorRow() const { return cursorRow_; }
    // Logical column 1..81; 81 is the pending wrap after a character in column 80.
    int CursorColumn() const { return cursorColumn_; }
    // Where the visible cursor stands: a pending wrap leaves it on column 80.
    int VisibleCursorColumn() const { return cursorColumn_ > columns ? columns : cursorColumn_; }
    bool CursorVisible() const { return cursorVisible_; }
    int BorderColour() const { return border_; }
    // True while any cell has its blink flag set.
    bool AnyBlinking() const;
    // The part lit by a press of the pointer that is held, shown in reverse colours over the
    // cells, which stay as written.
    const std::optional<CellRect>& Pressed() const { return pressed_; }
    // Counts every change of a cell or of the cursor, so a renderer can skip unchanged frames.
    std::uint64_t Revision() const { return revision_; }

    // --- Write side, used by the console.
    // (implemented in screen_model.cpp)
    void SetColours(int foreground, int background, int border);
    const Attribute& CurrentAttribute() const { return attribute_; }
    int Foreground() const { return foreground_; }
    int Background() const { return background_; }
    void Clear();
    void MoveCursor(int row, int column);
    void SetCursorVisible(bool visible);
    // One character through the character-output rules.
    void PutChar(std::uint8_t code);
    void LineEnd();
    // WriteText: the fit rule, the characters, then the optional line end.
    void WriteText(const char* data, int length, bool lineEnd);
    void WriteSpaces(int count);
    void TabTo(int column);
    // Puts the logical cursor anywhere, the pending wrap (column 81) included. Used by the line
    // entry to come back to an entry that starts right after a prompt ending in column 80.
    // MoveCursor is the operation for everything else: it never leaves a pending wrap.
    void PlaceCursor(int row, int column);
    void SetPressed(std::optional<CellRect> pressed);
    // Counts the scrolls of rows 1 to 24 since the start, so that the line entry can follow
    // its start cell when the text area moves up under it.
    std::uint64_t ScrollCount() const { return scrollCount_; }

private:
    std::array<Cell, rows * columns> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;  // 81 = pending wrap
    bool cursorVisible_ = false;
    int foreground_ = 7;             // 0..31 as last given
    int background_ = 0;             // 0..15 as last given
    int border_ = 0;                 // 0..15
    Attribute attribute_{};          // derived from foreground_ and background_
    std::uint64_t revision_ = 0;     // bumped by every change a renderer would show
    std::uint64_t scrollCount_ = 0;  // scrolls of rows 1..24 so far
    std::optional<CellRect> pressed_{};

    Cell& CellAt(int row, int column);
    void BlankRow(int row);
    void ScrollTextArea();
};

}  // namespace noughts
