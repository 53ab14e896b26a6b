// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/pane_capture.hpp"

#include <array>
#include <cassert>
#include <charconv>

#include "console/textmode/palette.hpp"

namespace noughts::e2e {

namespace {

// xterm's 6 x 6 x 6 colour cube from index 16 and its 24 greys from 232: how the terminal shows
// the number the program chose. It is written out here and not taken from the terminal's colour
// mapping, which chose that number, so that a fault in the mapping's cube cannot cancel itself
// out in the reading.
std::uint32_t XtermPaletteRgb(int index) {
    // The steps are uneven, 95 from the first level to the second and 40 after that, so they are
    // looked up and not calculated.
    constexpr std::array<std::uint32_t, 6> levels = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return grey << 16 | grey << 8 | grey;
    }
    // Needs an index of at least 16; PcColourOf handles the lower ones itself. Index 196 gives
    // 180, so the levels are 180 / 36 = 5, 30 % 6 = 0 and 180 % 6 = 0: 0xFF0000.
    const auto cube = static_cast<std::size_t>(index - 16);
    return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
}

// Squared distance over the three 8-bit channels, at most 3 * 255 * 255 = 195075. The root is not
// needed for comparing, so the threshold in PcColourOf is squared too.
int DistanceSquared(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // Both channels become signed before the subtraction; unsigned, a negative difference
        // would wrap round.
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        sum += d * d;
    }
    return sum;
}

// Code points that take two cells in a terminal.
bool IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

// Combining marks, which tmux keeps in the cell of the character before them.
bool IsCombining(char32_t c) {
    // The zero-width joiner U+200D and the variation selectors U+FE00 to U+FE0F count as well,
    // since they take no cell of their own.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}

// The length of the UTF-8 character starting with `lead` (1 for a stray byte).
std::size_t Utf8Length(unsigned char lead) {
    // Tested from the highest lead down, so each test needs only a lower bound. Continuation
    // bytes, 0x80 to 0xBF, fall through to 1.
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

// `s` must hold exactly one character as cut by Utf8Length, and never be empty. Continuation bytes
// are not checked.
char32_t DecodeUtf8(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    if (s.size() == 1) {
        return lead;
    }
    // The shift leaves the payload bits of the lead: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    char32_t c = lead & (0x7F >> s.size());
    for (std::size_t i = 1; i < s.size(); ++i) {
        c = c << 6 | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    return c;
}

// The running SGR state, copied into each cell as it is written. A default-constructed value is
// the state after a reset.
struct Looks {
    TerminalColour foreground{};
    TerminalColour background{};
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// An extended colour, 38 or 48 with 5;n or 2;r;g;b; `at` is left on its last parameter.
TerminalColour ExtendedColour(const std::vector<int>& p, std::size_t& at) {
    TerminalColour colour;
    // The bounds are tested before the parameters are read, so a sequence cut short gives the
    // default colour and leaves `at` where it was.
    if (at + 2 < p.size() && p[at + 1] == 5) {
        colour = {TerminalColour::Kind::indexed, p[at + 2], 0};
        at += 2;
    } else if (at + 4 < p.size() && p[at + 1] == 2) {
        const auto channel = [&](std::size_t i) { return static_cast<std::uint32_t>(p[i] & 0xFF); };
        colour = {TerminalColour::Kind::direct, 0,
                  channel(at + 2) << 16 | channel(at + 3) << 8 | channel(at + 4)};
        at += 4;
    }
    return colour;
}

// Splits the parameters into numbers first and then applies them from left to right, so a later
// one overrides an earlier one.
void ApplySgr(std::string_view parameters, Looks& looks) {
    std::vector<int> p;
    std::size_t start = 0;
    // With `<=`, an empty string still yields one parameter. from_chars leaves `value` at 0 for an
    // empty field, so ESC[m acts as the reset ESC[0m.
    while (start <= parameters.size()) {
        std::size_t end = parameters.find_first_of(";:", start);
        if (end == std::string_view::npos) {
            end = parameters.size();
        }
        int value = 0;
        std::from_chars(parameters.data() + start, parameters.data() + end, value);
        p.push_back(value);
        start = end + 1;
    }
    for (std::size_t at = 0; at < p.size(); ++at) {
        const int v = p[at];
        if (v == 0) {
            looks = Looks{};
        } else if (v == 1) {
            looks.bold = true;
        } else if (v == 5 || v == 6) {
            looks.blink = true;
        } else if (v == 7) {
            looks.reverse = true;
        } else if (v == 22) {
            looks.bold = false;
        } else if (v == 25) {
            looks.blink = false;
        } else if (v == 27) {
            looks.reverse = false;
        } else if (v >= 30 && v <= 37) {
            looks.foreground = {TerminalColour::Kind::indexed, v - 30, 0};
        } else if (v == 38) {
            // Moves `at` past the colour's own parameters; otherwise the 5 in 38;5;1 would be
            // taken for blink and the 1 for bold.
            looks.foreground = ExtendedColour(p, at);
        } else if (v == 39) {
            looks.foreground = {};
        } else if (v >= 40 && v <= 47) {
            looks.background = {TerminalColour::Kind::indexed, v - 40, 0};
        } else if (v == 48) {
            looks.background = ExtendedColour(p, at);
        } else if (v == 49) {
            looks.background = {};
        } else if (v >= 90 && v <= 97) {
            looks.foreground = {TerminalColour::Kind::indexed, v - 90 + 8, 0};
        } else if (v >= 100 && v <= 107) {
            looks.background = {TerminalColour::Kind::indexed, v - 100 + 8, 0};
        }
    }
}

}  // namespace

std::optional<int> PcColourOf(const TerminalColour& colour) {
    std::uint32_t rgb = 0;
    switch (colour.kind) {
        case TerminalColour::Kind::standard:
            return std::nullopt;
        case TerminalColour::Kind::indexed:
            if (colour.index < 16) {
                // ANSI numbers red as bit 0 and blue as bit 2, the PC the other way round.
                const int i = colour.index;
                // Swaps bits 0 and 2 and keeps green and the intensity bit: index 1 becomes 4, 3
                // becomes 6 and 9 becomes 12.
                return (i & 8) | (i & 1) << 2 | (i & 2) | (i & 4) >> 2;
            }
            rgb = XtermPaletteRgb(colour.index);
            break;
        case TerminalColour::Kind::direct:
            rgb = colour.rgb;
            break;
    }
    int best = 0;
    for (int pc = 1; pc < 16; ++pc) {
        // Strictly less, so of two equally near colours the lower number wins.
        if (DistanceSquared(rgb, PaletteRgb(pc)) < DistanceSquared(rgb, PaletteRgb(best))) {
            best = pc;
        }
    }
    // Close means within about a fifth of full scale on each channel.
    constexpr int closeEnough = 3 * 48 * 48;
    // The limit is on the sum, 6912, so a single channel may be off by up to 83 when the other two
    // match.
    if (DistanceSquared(rgb, PaletteRgb(best)) > closeEnough) {
        return std::nullopt;
    }
    return best;
}

std::vector<std::string> SplitGlyphs(std::string_view utf8) {
    std::vector<std::string> glyphs;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t length =
            std::min(Utf8Length(static_cast<unsigned char>(utf8[at])), utf8.size() - at);
        const std::string_view one = utf8.substr(at, length);
        // A mark at the very start has nothing to join and becomes a glyph of its own.
        if (!glyphs.empty() && IsCombining(DecodeUtf8(one))) {
            glyphs.back().append(one);
        } else {
            glyphs.emplace_back(one);
        }
        at += length;
    }
    return glyphs;
}

// Walks the capture once, keeping a position and the current looks. The looks carry over from row
// to row, because a newline resets only the position.
PaneCapture::PaneCapture(std::string_view captured, int width, int height)
    : width_(width), height_(height) {
    // Every cell starts as unreported, and only those the capture writes are replaced, so the rest
    // of a short row stays marked as unknown.
    PaneCell unreported;
    unreported.reported = false;
    cells_.assign(static_cast<std::size_t>(width * height), unreported);
    Looks looks;
    int row = 1;
    int column = 1;
    PaneCell* last = nullptr;
    std::size_t at = 0;
    while (at < captured.size() && row <= height_) {
        const char c = captured[at];
        if (c == '\n') {
            ++row;
            column = 1;
            // Keeps a mark at the start of a row from joining the last character of the row above.
            last = nullptr;
            ++at;
            continue;
        }
        if (c == '\x1b') {
            // CSI parameters final; only SGR changes the looks, the rest is skipped.
            if (at + 1 < captured.size() && captured[at + 1] == '[') {
                std::size_t end = at + 2;
                // Parameter bytes lie below 0x40, so the first byte from 0x40 to 0x7E ends the
                // sequence. If none comes, `end` reaches the end of the capture and the outer loop
                // stops.
                while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) {
                    ++end;
                }
                if (end < captured.size() && captured[end] == 'm') {
                    ApplySgr(captured.substr(at + 2, end - at - 2), looks);
                }
                at = end + 1;
            } else {
                at += 2;
            }
            continue;
        }
        const std::size_t length =
            std::min(Utf8Length(static_cast<unsigned char>(c)), captured.size() - at);
        const std::string_view glyph = captured.substr(at, length);
        at += length;
        const char32_t code = DecodeUtf8(glyph);
        if (IsCombining(code) && last != nullptr) {
            last->glyph.append(glyph);
            continue;
        }
        // Characters past the right edge are dropped, not wrapped; only a newline starts the next
        // row.
        if (column > width_) {
            continue;
        }
        PaneCell& cell = cells_[static_cast<std::size_t>((row - 1) * width_ + column - 1)];
        cell = PaneCell{std::string(glyph),
                        looks.foreground,
                        looks.background,
                        looks.bold,
                        looks.blink,
                        looks.reverse,
                        true,
                        false};
        // The pointer stays valid because cells_ is not resized after the assign above. It is set
        // before the padding, so marks join the left half of a wide character.
        last = &cell;
        ++column;
        if (IsWide(code) && column <= width_) {
            PaneCell& padding = cells_[static_cast<std::size_t>((row - 1) * width_ + column - 1)];
            // The right half takes the same looks but an empty glyph, so Text gives the character
            // once with no blank after it. A wide character at column 5 puts the next one at
            // column 7.
            padding = cell;
            padding.glyph.clear();
            padding.widePadding = true;
            ++column;
        }
    }
}

const PaneCell& PaneCapture::At(int row, int column) const {
    assert(row >= 1 && row <= height_ && column >= 1 && column <= width_);
    // Rows are stored one after another: in a pane 80 wide, row 2, column 3 is element 82.
    return cells_[static_cast<std::size_t>((row - 1) * width_ + column - 1)];
}

std::string PaneCapture::Text(int row, int column, int length) const {
    std::string text;
    // Stops at the right edge, so `length` may reach past it; `row` and `column` must still be
    // valid for At.
    for (int c = column; c < column + length && c <= width_; ++c) {
        text += At(row, c).glyph;
    }
    return text;
}

std::string PaneCapture::RowText(int row) const {
    std::string text = Text(row, 1, width_);
    // For an all-blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which erases
    // the whole text.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string PaneCapture::Dump() const {
    std::string dump;
    for (int row = 1; row <= height_; ++row) {
        std::string number = std::to_string(row);
        // Pads the row number to three places so that the rows line up: row 7 starts with "  7|".
        dump += std::string(3 - std::min<std::size_t>(3, number.size()), ' ') + number + "|" +
                RowText(row) + "\n";
    }
    return dump;
}

std::optional<std::pair<int, int>> PaneCapture::Find(std::string_view text) const {
    const std::vector<std::string> glyphs = SplitGlyphs(text);
    const int length = static_cast<int>(glyphs.size());
    for (int row = 1; row <= height_; ++row) {
        // A match must fit within one row. A text of 81 glyphs never enters this loop in a pane 80
        // wide, while an empty text matches at once at (1, 1).
        for (int column = 1; column + length - 1 <= width_; ++column) {
            bool match = true;
            for (int i = 0; i < length && match; ++i) {
                match = At(row, column + i).glyph == glyphs[static_cast<std::size_t>(i)];
            }
            if (match) {
                return std::pair{row, column};
            }
        }
    }
    return std::nullopt;
}

}  // namespace noughts::e2e
