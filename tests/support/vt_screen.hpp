// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace noughts::test {

// Colours as an xterm shows them: -1 is the terminal's default colour, 0..255 a palette index,
// 0x1RRGGBB a direct colour.
struct VtAttribute {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const VtAttribute&, const VtAttribute&) = default;
};

struct VtCell {
    char32_t glyph = U' ';
    VtAttribute attribute{};
    friend bool operator==(const VtCell&, const VtCell&) = default;
};

// A terminal of `rows` x `columns` that reads what a program sends to an xterm (libvterm's
// emulation), for telling which glyph every cell shows after each chunk of output.
// Coordinates count from 1.
class VtScreen {
public:
    explicit VtScreen(int rows = 25, int columns = 80);
    ~VtScreen();
    VtScreen(const VtScreen&) = delete;
    VtScreen& operator=(const VtScreen&) = delete;

    void Feed(std::string_view bytes);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    const VtCell& At(int row, int column) const;
    char32_t GlyphAt(int row, int column) const { return At(row, column).glyph; }
    // The glyphs of `length` cells from (row, column), as UTF-8.
    std::string TextAt(int row, int column, int length) const;
    bool RowContains(int row, std::string_view utf8) const;
    // Every cell, row after row, as the last Feed left them.
    const std::vector<VtCell>& Cells() const { return cells_; }
    int CursorRow() const { return cursorRow_; }
    int CursorColumn() const { return cursorColumn_; }
    bool CursorVisible() const { return cursorVisible_; }

private:
    friend struct VtScreenCallbacks;

    const int rows_;
    const int columns_;
    VTerm* terminal_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::vector<VtCell> cells_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = true;
};

}  // namespace noughts::test
