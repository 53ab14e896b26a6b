// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace noughts::bench {

// Colours as an xterm shows them: -1 is the terminal's default colour, 0..255 a palette index.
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

// A small terminal emulator for what ncurses sends to an xterm-256color of 80 x 25: UTF-8 text,
// the DEC line-drawing set, cursor addressing and relative moves, erasing, character and line
// insertion and deletion, the scrolling region, repeat and SGR colours. Enough to tell which
// glyph every cell shows after each chunk of output; unknown sequences are skipped whole.
// Coordinates count from 1.
class VtScreen {
public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    void Feed(std::string_view bytes);

    const VtCell& At(int row, int column) const;
    char32_t GlyphAt(int row, int column) const { return At(row, column).glyph; }
    // The glyphs of `length` cells from (row, column), as UTF-8.
    std::string TextAt(int row, int column, int length) const;
    bool RowContains(int row, std::string_view utf8) const;
    int CursorRow() const { return cursorRow_ + 1; }
    int CursorColumn() const { return cursorColumn_ + 1; }
    bool CursorVisible() const { return cursorVisible_; }
    // Counts the bell characters received.
    int Bells() const { return bells_; }

private:
    enum class State { ground, escape, escapeIntermediate, csi, osc, oscEscape };

    void Execute(unsigned char byte);
    void Print(char32_t glyph);
    void EscapeFinal(unsigned char byte);
    void CsiFinal(unsigned char byte);
    void SelectGraphicRendition();
    int Parameter(std::size_t index, int fallback) const;
    void LineFeed();
    void ReverseIndex();
    void ScrollUp(int top, int bottom, int count);
    void ScrollDown(int top, int bottom, int count);
    void EraseCells(int row, int from, int to);
    VtCell& CellRef(int row, int column) { return cells_[row * columns + column]; }
    VtCell Blank() const;

    std::array<VtCell, rows * columns> cells_{};
    // Zero-based cursor; pendingWrap_ after a glyph in the last column, as xterm does.
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    bool pendingWrap_ = false;
    bool cursorVisible_ = true;
    int savedRow_ = 0;
    int savedColumn_ = 0;
    int scrollTop_ = 0;
    int scrollBottom_ = rows - 1;
    VtAttribute attribute_{};
    bool lineDrawingG0_ = false;
    bool lineDrawingG1_ = false;
    bool shiftedOut_ = false;
    char32_t lastGlyph_ = U' ';
    int bells_ = 0;

    State state_ = State::ground;
    std::string parameters_;
    char privateMarker_ = 0;
    char intermediate_ = 0;
    char32_t utf8Glyph_ = 0;
    int utf8Remaining_ = 0;
    std::array<int, 16> parsed_{};
    std::size_t parsedCount_ = 0;
};

}  // namespace noughts::bench
