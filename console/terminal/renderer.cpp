// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/renderer.hpp"

#include <curses.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string_view>

#include "console/terminal/colour_depth.hpp"
#include "console/terminal/narrow_glyphs.hpp"
#include "console/text/cp437_unicode.hpp"
#include "console/textmode/shown_cell.hpp"

namespace noughts {

namespace {

// ScreenModel::textRows must not exceed this, since CurrentLayout shows that many rows on the
// shortest terminal it accepts.
constexpr int minimumRows = 24;
constexpr std::string_view notice = "Please make the terminal at least 80 x 24";
constexpr std::string_view shortNotice = "At least 80 x 24";

ColourDepth DetectDepth() {
    if (!has_colors()) {
        return ColourDepth::none;
    }
    // tigetflag gives 0 for an absent capability and -1 for a name that is no boolean capability,
    // so only a positive result counts as direct colour.
    return DescribedColourDepth(COLORS, tigetflag("RGB") > 0);
}

}  // namespace

// Curses must already be started, with its colours, because the depth and the palette are read
// from it here, once. The locale must be set too, as wcwidth depends on it.
Renderer::Renderer(bool utf8)
    : utf8_(utf8), depth_(DetectDepth()), ansiPalette_(&AnsiPaletteOf(termname())) {
    for (std::size_t code = 0; code < unicodeUsable_.size(); ++code) {
        // Each cell must fill exactly one column. A character of width 0 or 2, or one the locale
        // cannot print (-1), is left to the narrow glyphs.
        unicodeUsable_[code] = utf8_ && wcwidth(static_cast<wchar_t>(cp437ToUnicode[code])) == 1;
    }
}

// Makes the next Draw repaint everything. It is needed after a change of terminal size, because
// Draw compares cells by their place in the screen model and does not notice that the layout has
// moved. The -1 values match no real border or cursor state, so both are set again.
void Renderer::Invalidate() {
    drawn_ = false;
    noticeShown_ = false;
    drawnBorder_ = -1;
    cursorShown_ = -1;
}

Renderer::Layout Renderer::CurrentLayout() const {
    Layout layout{};
    layout.terminalRows = LINES;
    layout.terminalColumns = COLS;
    if (LINES < minimumRows || COLS < ScreenModel::columns) {
        // Zero shown rows is the sign that the screen does not fit; Draw and ScreenCellAt both
        // rely on it.
        return layout;
    }
    layout.shownRows = LINES >= ScreenModel::rows ? ScreenModel::rows : ScreenModel::textRows;
    layout.top = (LINES - layout.shownRows) / 2;
    // With 80 screen columns, a terminal of 101 has 10 free columns on the left and 11 on the
    // right.
    layout.left = (COLS - ScreenModel::columns) / 2;
    return layout;
}

std::optional<std::pair<int, int>> Renderer::ScreenCellAt(int terminalRow,
                                                          int terminalColumn) const {
    const Layout layout = CurrentLayout();
    // Terminal and screen positions both count from 1 while top counts from 0, so a plain
    // subtraction is enough: with top 3, terminal row 4 is screen row 1. When the screen does not
    // fit, no row passes the test below.
    const int row = terminalRow - layout.top;
    const int column = terminalColumn - layout.left;
    if (row < 1 || row > layout.shownRows || column < 1 || column > ScreenModel::columns) {
        return std::nullopt;
    }
    return std::pair{row, column};
}

const TerminalPair& Renderer::Mapped(int foreground, int background) {
    std::optional<TerminalPair>& mapped =
        mapped_[static_cast<std::size_t>(foreground)][static_cast<std::size_t>(background)];
    if (!mapped) {
        mapped = MapPcPair(foreground, background, depth_, *ansiPalette_);
    }
    return *mapped;
}

short Renderer::PairFor(int foreground, int background) {
    if (depth_ == ColourDepth::none) {
        return 0;
    }
    short& pair =
        pairs_[static_cast<std::size_t>(foreground)][static_cast<std::size_t>(background)];
    // In the table 0 means that no pair has been made yet, and as a pair number it is the
    // terminal's default colours, which is what a cell gets once the pairs run out. The limit of
    // 0x7FFF keeps the number within a short.
    if (pair == 0 && nextPair_ < COLOR_PAIRS && nextPair_ <= 0x7FFF) {
        const TerminalPair colours = Mapped(foreground, background);
        // The extended call takes int colour numbers; a 24-bit direct colour would not fit the
        // shorts of init_pair.
        if (init_extended_pair(nextPair_, colours.foreground.number, colours.background.number) ==
            OK) {
            pair = static_cast<short>(nextPair_++);
        }
    }
    return pair;
}

void Renderer::DrawCell(int y, int x, const Cell& cell) {
    const int foreground = cell.attribute.foreground;
    const int background = cell.attribute.background;
    short pair = PairFor(foreground, background);
    attr_t attributes = Mapped(foreground, background).foreground.bold ? A_BOLD : A_NORMAL;
    // Without colours, reverse video is what sets a cell with a background other than black apart.
    if (depth_ == ColourDepth::none && background != 0) {
        attributes |= A_REVERSE;
    }
    if (unicodeUsable_[cell.code]) {
        const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode[cell.code]), L'\0'};
        cchar_t character{};
        int extendedPair = pair;
        setcchar(&character, text, attributes, pair, &extendedPair);
        mvadd_wch(y, x, &character);
        return;
    }
    const NarrowGlyph glyph = Cp437NarrowGlyph(cell.code);
    const chtype character = glyph.kind == NarrowGlyph::Kind::lineDrawing
                                 ? NCURSES_ACS(glyph.character)
                                 : static_cast<chtype>(static_cast<unsigned char>(glyph.character));
    int extendedPair = pair;
    // The pair is set on the window because a chtype has room only for small pair numbers. The
    // window keeps these attributes, hence the return to normal after the character.
    attr_set(attributes, pair, &extendedPair);
    mvaddch(y, x, character);
    attr_set(A_NORMAL, 0, nullptr);
}

void Renderer::DrawSurround(const Layout& layout, int border) {
    const Cell blank{
        32, Attribute{static_cast<std::uint8_t>(border), static_cast<std::uint8_t>(border), false}};
    for (int y = 0; y < layout.terminalRows; ++y) {
        const bool screenRow = y >= layout.top && y < layout.top + layout.shownRows;
        for (int x = 0; x < layout.terminalColumns; ++x) {
            const bool screenColumn = x >= layout.left && x < layout.left + ScreenModel::columns;
            if (!(screenRow && screenColumn)) {
                DrawCell(y, x, blank);
            }
        }
    }
}

void Renderer::DrawNotice(const Layout& layout) {
    erase();
    attr_set(A_NORMAL, 0, nullptr);
    const std::string_view text =
        static_cast<int>(notice.size()) <= layout.terminalColumns ? notice : shortNotice;
    // A terminal narrower than even the short notice gets its first characters only. At 60 columns
    // the full 41 characters start at column 9; at 10 columns the short one is cut to 10.
    const int width = std::min<int>(static_cast<int>(text.size()), layout.terminalColumns);
    const int y = layout.terminalRows / 2;
    const int x = (layout.terminalColumns - width) / 2;
    mvaddnstr(y, x, text.data(), width);
    curs_set(0);
    cursorShown_ = 0;
}

void Renderer::PlaceCursor(const ScreenModel& screen, const Layout& layout) {
    // The cursor may stand on a row that a short terminal leaves out; it is hidden then.
    const bool visible = screen.CursorVisible() && screen.CursorRow() <= layout.shownRows;
    if (visible) {
        move(layout.top + screen.CursorRow() - 1, layout.left + screen.VisibleCursorColumn() - 1);
    }
    if (cursorShown_ != (visible ? 1 : 0)) {
        curs_set(visible ? 1 : 0);
        cursorShown_ = visible ? 1 : 0;
    }
}

void Renderer::Draw(const ScreenModel& screen, bool blinkVisible) {
    const Layout layout = CurrentLayout();
    if (layout.shownRows == 0) {
        if (!noticeShown_) {
            DrawNotice(layout);
            noticeShown_ = true;
            // The notice has erased the screen, so the shown cells no longer describe the
            // terminal, and everything must be drawn again once it fits.
            drawn_ = false;
            wnoutrefresh(stdscr);
            doupdate();
        }
        return;
    }
    if (!drawn_) {
        erase();
        // Makes curses clear the terminal and send it whole at the next update, instead of
        // trusting its own record of what is there.
        clearok(curscr, TRUE);
        noticeShown_ = false;
    }
    const int border = screen.BorderColour() % 16;
    if (!drawn_ || border != drawnBorder_) {
        DrawSurround(layout, border);
        drawnBorder_ = border;
    }
    for (int row = 1; row <= layout.shownRows; ++row) {
        for (int column = 1; column <= ScreenModel::columns; ++column) {
            // Blinking is resolved before the comparison, so a change of phase redraws only the
            // cells that look different.
            const Cell cell = ShownCell(screen.At(row, column), blinkVisible);
            Cell& shown =
                shown_[static_cast<std::size_t>((row - 1) * ScreenModel::columns + column - 1)];
            if (!drawn_ || cell != shown) {
                DrawCell(layout.top + row - 1, layout.left + column - 1, cell);
                shown = cell;
            }
        }
    }
    // Set only after the border and all the cells are done, since both test it to decide on a full
    // repaint.
    drawn_ = true;
    // Every cell drawn moves the curses cursor, so it is placed last, but before the refresh that
    // passes its position on.
    PlaceCursor(screen, layout);
    wnoutrefresh(stdscr);
    doupdate();
}

}  // namespace noughts
