// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "console/screen_model.hpp"
#include "console/terminal/colour_mapping.hpp"

namespace noughts {

// Draws the 25 x 80 screen on the terminal through curses: centred in a larger terminal with
// the surround in the border colour, rows 1 to 24 alone on a terminal of 24 rows, a short
// notice on a smaller one. Only the cells that changed since the last frame are touched,
// then one doupdate sends the difference. Blinking is drawn here: in the hidden phase a
// blinking cell shows its background, as the PC's display adapter did.
class Renderer {
public:
    // Call once curses has started; `utf8` tells whether Unicode glyphs can be sent.
    explicit Renderer(bool utf8);

    // Forgets what the terminal shows, after a resize or a mode switch: the next Draw paints
    // the whole terminal.
    void Invalidate();
    void Draw(const ScreenModel& screen, bool blinkVisible);
    // The screen cell (row, column, from 1) that the terminal's cell (row, column, from 1)
    // shows, as the screen is laid out now; nullopt for the surround and the notice.
    std::optional<std::pair<int, int>> ScreenCellAt(int terminalRow, int terminalColumn) const;

private:
    struct Layout {
        int top = 0;
        int left = 0;
        int shownRows = 0;  // 25, or 24 when the terminal has exactly 24 rows; 0: too small
        int terminalRows = 0;
        int terminalColumns = 0;
    };

    Layout CurrentLayout() const;
    void DrawNotice(const Layout& layout);
    void DrawSurround(const Layout& layout, int border);
    void DrawCell(int y, int x, const Cell& cell);
    void PlaceCursor(const ScreenModel& screen, const Layout& layout);
    // The colour pair for a foreground and background 0..15, made when first needed.
    short PairFor(int foreground, int background);
    // The terminal's colours for a foreground and background 0..15, worked out when first
    // needed.
    const TerminalPair& Mapped(int foreground, int background);

    bool utf8_ = false;
    ColourDepth depth_ = ColourDepth::none;
    // How the terminal shows the ANSI colours, where it has no more than those.
    const AnsiPalette* ansiPalette_ = nullptr;
    // Codes whose Unicode glyph takes exactly one column here; the others get a stand-in.
    std::array<bool, 256> unicodeUsable_{};
    std::array<std::array<short, 16>, 16> pairs_{};
    std::array<std::array<std::optional<TerminalPair>, 16>, 16> mapped_{};
    int nextPair_ = 1;
    // What the terminal shows now, valid while `drawn_` is true.
    bool drawn_ = false;
    bool noticeShown_ = false;
    int drawnBorder_ = -1;
    int cursorShown_ = -1;
    std::array<Cell, ScreenModel::rows * ScreenModel::columns> shown_{};
};

}  // namespace noughts
