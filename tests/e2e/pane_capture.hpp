// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace noughts::e2e {

// A colour as the terminal was told it: the terminal's default, a palette index 0..255 or a
// 24-bit value.
struct TerminalColour {
    enum class Kind : std::uint8_t { standard, indexed, direct };
    Kind kind = Kind::standard;
    int index = 0;          // 0..255 for indexed
    std::uint32_t rgb = 0;  // 0xRRGGBB for direct
    friend bool operator==(const TerminalColour&, const TerminalColour&) = default;
};

// The PC text-mode colour 0..15 nearest to `colour`, or nothing for the terminal's default
// colour and for colours that are not close to any of the sixteen.
std::optional<int> PcColourOf(const TerminalColour& colour);

// One cell of a pane as tmux holds it.
struct PaneCell {
    std::string glyph = " ";  // UTF-8; a space for an empty cell
    TerminalColour foreground{};
    TerminalColour background{};
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    // tmux does not report the cells after the last one written on a row (a row cleared
    // with a background colour included): their looks are unknown, their glyph a space.
    bool reported = true;
    // The right half of a double-width character.
    bool widePadding = false;
};

// The visible cells of a pane, parsed from `tmux capture-pane -p -e -N`: the text with the
// SGR sequences that set the looks of the cells after them. Rows and columns count from 1.
class PaneCapture {
public:
    PaneCapture(std::string_view captured, int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    const PaneCell& At(int row, int column) const;
    // The glyphs of `length` cells from (row, column), as UTF-8.
    std::string Text(int row, int column, int length) const;
    // A whole row, trailing blanks removed.
    std::string RowText(int row) const;
    // Every row, for a failure message.
    std::string Dump() const;
    // The first (row, column) at which `text` (UTF-8, one glyph per cell) stands.
    std::optional<std::pair<int, int>> Find(std::string_view text) const;
    bool Contains(std::string_view text) const { return Find(text).has_value(); }

    // The cursor as tmux reports it beside the capture, counted from 1.
    void SetCursor(int row, int column, bool visible) {
        cursorRow_ = row;
        cursorColumn_ = column;
        cursorVisible_ = visible;
    }
    int CursorRow() const { return cursorRow_; }
    int CursorColumn() const { return cursorColumn_; }
    bool CursorVisible() const { return cursorVisible_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<PaneCell> cells_{};
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorVisible_ = false;
};

// The glyphs of a UTF-8 text, one per cell.
std::vector<std::string> SplitGlyphs(std::string_view utf8);

}  // namespace noughts::e2e
