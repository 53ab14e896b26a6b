// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/support/vt_screen.hpp"

#include <vterm.h>

#include <cassert>
#include <stdexcept>

#include "console/text/utf8_encode.hpp"

namespace noughts::test {

namespace {

// Feeds a program's output to libvterm and copies the resulting screen into an array of cells held
// row after row, from which glyphs, text and attributes are read back. Feed refreshes the cells
// and the cursor position after each chunk, so the accessors never ask the emulator. Cursor
// visibility takes another path: libvterm reports it through a callback. Callers count rows and
// columns from 1, while libvterm and the array count from 0.
int ColourNumber(const VTermColor& colour, bool isDefault) {
    if (isDefault) {
        return -1;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        return colour.indexed.idx;
    }
    // The bit above the 24 colour bits keeps direct colours apart from palette indices: direct
    // blue 5 gives 0x1000005, palette entry 5 gives 5.
    return 0x1000000 | (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
}

}  // namespace

struct VtScreenCallbacks {
    static int SetProperty(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORVISIBLE) {
            static_cast<VtScreen*>(user)->cursorVisible_ = value->boolean != 0;
        }
        return 1;
    }
    // Static because libvterm keeps the pointer to the table, not a copy.
    static constexpr VTermScreenCallbacks table{
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop = SetProperty,
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline = nullptr,
        .sb_popline = nullptr,
    };
};

VtScreen::VtScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      terminal_(vterm_new(rows, columns)),
      cells_(static_cast<std::size_t>(rows * columns)) {
    if (terminal_ == nullptr) {
        throw std::runtime_error("cannot make the terminal emulator");
    }
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_set_callbacks(screen_, &VtScreenCallbacks::table, this);
    vterm_screen_reset(screen_, 1);
}

VtScreen::~VtScreen() {
    // Frees the screen as well, which belongs to the terminal.
    vterm_free(terminal_);
}

void VtScreen::Feed(std::string_view bytes) {
    vterm_input_write(terminal_, bytes.data(), bytes.size());
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            VtCell& into = cells_[static_cast<std::size_t>(row * columns_ + column)];
            // An empty cell holds 0 and becomes a space, so unwritten cells equal cells written
            // with spaces.
            into.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
            into.attribute = VtAttribute{
                ColourNumber(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
                ColourNumber(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)),
                cell.attrs.bold != 0,
                cell.attrs.blink != 0,
                cell.attrs.reverse != 0,
            };
        }
    }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &cursor);
    cursorRow_ = cursor.row + 1;
    cursorColumn_ = cursor.col + 1;
}

const VtCell& VtScreen::At(int row, int column) const {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= columns_);
    // With 80 columns, (2, 3) is index 1 * 80 + 3 - 1 = 82.
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

std::string VtScreen::TextAt(int row, int column, int length) const {
    std::string text;
    // Stops at the right edge: five cells from column 79 of 80 give two glyphs.
    for (int c = column; c < column + length && c <= columns_; ++c) {
        text += EncodeUtf8(GlyphAt(row, c));
    }
    return text;
}

bool VtScreen::RowContains(int row, std::string_view utf8) const {
    return TextAt(row, 1, columns_).find(utf8) != std::string::npos;
}

}  // namespace noughts::test
