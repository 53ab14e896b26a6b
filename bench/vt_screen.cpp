// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/vt_screen.hpp"

#include <algorithm>
#include <cassert>

#include "tests/support/utf8.hpp"

namespace noughts::bench {

namespace {

// The DEC special graphics set that ncurses selects for its line-drawing characters.
char32_t LineDrawingGlyph(char32_t ascii) {
    // Print calls this only for 0x5F to 0x7E. Characters without an entry, such as the underscore,
    // stay as they are.
    switch (ascii) {
        case U'j':
            return U'┘';
        case U'k':
            return U'┐';
        case U'l':
            return U'┌';
        case U'm':
            return U'└';
        case U'n':
            return U'┼';
        case U'q':
            return U'─';
        case U't':
            return U'├';
        case U'u':
            return U'┤';
        case U'v':
            return U'┴';
        case U'w':
            return U'┬';
        case U'x':
            return U'│';
        case U'a':
            return U'▒';
        case U'`':
            return U'◆';
        case U'~':
            return U'·';
        case U'0':
            return U'█';
        case U'f':
            return U'°';
        case U'g':
            return U'±';
        case U'y':
            return U'≤';
        case U'z':
            return U'≥';
        case U'{':
            return U'π';
        case U'|':
            return U'≠';
        case U'}':
            return U'£';
        default:
            return ascii;
    }
}

}  // namespace

// Callers count rows and columns from 1, while the cursor and the scroll region count from 0.
// Cells are stored row by row, so At(2, 1) reads cells_[columns].
const VtCell& VtScreen::At(int row, int column) const {
    assert(row >= 1 && row <= rows && column >= 1 && column <= columns);
    return cells_[(row - 1) * columns + (column - 1)];
}

// Text is cut at the right edge and does not run on into the next row. The first column must be at
// least 1.
std::string VtScreen::TextAt(int row, int column, int length) const {
    std::string out;
    for (int c = column; c < column + length && c <= columns; ++c) {
        out += test::Utf8(GlyphAt(row, c));
    }
    return out;
}

bool VtScreen::RowContains(int row, std::string_view utf8) const {
    return TextAt(row, 1, columns).find(utf8) != std::string::npos;
}

VtCell VtScreen::Blank() const {
    // xterm erases with the current background (back colour erase) and no other rendition.
    VtCell blank{};
    blank.attribute.background = attribute_.background;
    return blank;
}

// The parser state, the collected parameters and a half-read UTF-8 character are members, so a
// sequence may be split anywhere between two calls, as reads from a terminal do.
void VtScreen::Feed(std::string_view bytes) {
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::ground:
                // Each continuation byte adds six bits, and the glyph is printed once none remain.
                // E2 94 80 starts with 2, becomes 0x94 and then 0x2500, the horizontal line.
                if (utf8Remaining_ > 0 && (byte & 0xC0) == 0x80) {
                    utf8Glyph_ = (utf8Glyph_ << 6) | (byte & 0x3F);
                    if (--utf8Remaining_ == 0) {
                        Print(utf8Glyph_);
                    }
                } else if (byte == 0x1B) {
                    // An unfinished character is dropped without printing when any other byte
                    // interrupts it.
                    utf8Remaining_ = 0;
                    state_ = State::escape;
                    intermediate_ = 0;
                } else if (byte < 0x20 || byte == 0x7F) {
                    utf8Remaining_ = 0;
                    Execute(byte);
                } else if (byte < 0x80) {
                    utf8Remaining_ = 0;
                    Print(byte);
                } else if ((byte & 0xE0) == 0xC0) {
                    utf8Glyph_ = byte & 0x1F;
                    utf8Remaining_ = 1;
                } else if ((byte & 0xF0) == 0xE0) {
                    utf8Glyph_ = byte & 0x0F;
                    utf8Remaining_ = 2;
                } else if ((byte & 0xF8) == 0xF0) {
                    utf8Glyph_ = byte & 0x07;
                    utf8Remaining_ = 3;
                } else {
                    // A continuation byte without a lead, or a byte that cannot start a character,
                    // takes one cell as the replacement character.
                    utf8Remaining_ = 0;
                    Print(U'\uFFFD');
                }
                break;
            case State::escape:
                if (byte == '[') {
                    state_ = State::csi;
                    parameters_.clear();
                    privateMarker_ = 0;
                    intermediate_ = 0;
                } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
                    // The strings of OSC, DCS, APC and PM share one state: their contents are
                    // swallowed, so that titles and the like do not show up as text.
                    state_ = State::osc;
                } else if (byte >= 0x20 && byte <= 0x2F) {
                    intermediate_ = static_cast<char>(byte);
                    state_ = State::escapeIntermediate;
                } else {
                    state_ = State::ground;
                    EscapeFinal(byte);
                }
                break;
            case State::escapeIntermediate:
                if (byte >= 0x20 && byte <= 0x2F) {
                    break;
                }
                // ESC ( 0 puts line drawing into G0 and ESC ) 0 into G1; any other final byte puts
                // plain characters back. Which of the two sets is in use is decided by shift out
                // and shift in.
                if (intermediate_ == '(') {
                    lineDrawingG0_ = byte == '0';
                } else if (intermediate_ == ')') {
                    lineDrawingG1_ = byte == '0';
                }
                state_ = State::ground;
                break;
            case State::csi:
                if (byte >= 0x40 && byte <= 0x7E) {
                    state_ = State::ground;
                    CsiFinal(byte);
                } else if (byte == '?' || byte == '>' || byte == '=' || byte == '<') {
                    privateMarker_ = static_cast<char>(byte);
                } else if (byte >= 0x20 && byte <= 0x2F) {
                    intermediate_ = static_cast<char>(byte);
                } else if (byte == 0x1B) {
                    // An escape inside a sequence abandons it and begins a new one.
                    state_ = State::escape;
                } else if (byte < 0x20) {
                    // Control characters inside a sequence take effect at once, and the sequence
                    // then goes on.
                    Execute(byte);
                } else {
                    parameters_ += static_cast<char>(byte);
                }
                break;
            case State::osc:
                // A string ends with BEL or with ESC and a backslash. ESC followed by something
                // else leaves the parser inside the string.
                if (byte == 0x07) {
                    state_ = State::ground;
                } else if (byte == 0x1B) {
                    state_ = State::oscEscape;
                }
                break;
            case State::oscEscape:
                state_ = byte == '\\' ? State::ground : State::osc;
                break;
        }
    }
}

void VtScreen::Execute(unsigned char byte) {
    switch (byte) {
        case 0x07:
            ++bells_;
            break;
        case 0x08:
            // With a wrap pending the cursor is still on the last column, so the backspace only
            // cancels the wrap and does not move.
            if (pendingWrap_) {
                pendingWrap_ = false;
            } else if (cursorColumn_ > 0) {
                --cursorColumn_;
            }
            break;
        case 0x09:
            // Tab stops stand at every eighth column: from column 3 the cursor goes to 8, and from
            // 8 to 16, but never past the last column.
            cursorColumn_ = std::min(columns - 1, (cursorColumn_ / 8 + 1) * 8);
            pendingWrap_ = false;
            break;
        case 0x0A:
        case 0x0B:
        case 0x0C:
            LineFeed();
            break;
        case 0x0D:
            cursorColumn_ = 0;
            pendingWrap_ = false;
            break;
        case 0x0E:
            shiftedOut_ = true;
            break;
        case 0x0F:
            shiftedOut_ = false;
            break;
        default:
            break;
    }
}

// Wrapping is put off: a glyph in the last column leaves the cursor there with pendingWrap_ set,
// and only the next glyph moves to a new line. Without this, filling the bottom right cell would
// scroll the screen. Explicit cursor moves have to clear the flag, or the next glyph would wrap
// from the wrong place.
void VtScreen::Print(char32_t glyph) {
    const bool lineDrawing = shiftedOut_ ? lineDrawingG1_ : lineDrawingG0_;
    if (lineDrawing && glyph >= 0x5F && glyph <= 0x7E) {
        glyph = LineDrawingGlyph(glyph);
    }
    if (pendingWrap_) {
        pendingWrap_ = false;
        cursorColumn_ = 0;
        LineFeed();
    }
    CellRef(cursorRow_, cursorColumn_) = VtCell{glyph, attribute_};
    // The glyph is kept as already translated, for the repeat sequence. Translated glyphs all lie
    // above 0x7E, so printing one again does not translate it twice.
    lastGlyph_ = glyph;
    if (cursorColumn_ == columns - 1) {
        pendingWrap_ = true;
    } else {
        ++cursorColumn_;
    }
}

void VtScreen::EscapeFinal(unsigned char byte) {
    switch (byte) {
        case '7':
            // Only the position is saved, not the attributes or the character sets. CSI s and CSI
            // u use the same slot.
            savedRow_ = cursorRow_;
            savedColumn_ = cursorColumn_;
            break;
        case '8':
            cursorRow_ = savedRow_;
            cursorColumn_ = savedColumn_;
            pendingWrap_ = false;
            break;
        case 'D':
            LineFeed();
            break;
        case 'E':
            cursorColumn_ = 0;
            LineFeed();
            break;
        case 'M':
            ReverseIndex();
            break;
        // A full reset replaces the whole object, so the bell count, the saved cursor and the
        // scroll region go back to their initial values along with the cells.
        case 'c':
            *this = VtScreen{};
            break;
        default:
            break;
    }
}

// An absent parameter and a zero both give the fallback. CSI ;5H parses to 0 and 5, which puts the
// cursor on row 1, column 5.
int VtScreen::Parameter(std::size_t index, int fallback) const {
    if (index >= parsedCount_ || parsed_[index] <= 0) {
        return fallback;
    }
    return parsed_[index];
}

void VtScreen::CsiFinal(unsigned char byte) {
    parsedCount_ = 0;
    parsed_.fill(0);
    {
        // A value of -1 means that no digit has been read since the last separator; it is stored
        // as 0. "5;" therefore gives two parameters, 5 and 0, while an empty string gives none.
        // Colons separate like semicolons, and parameters beyond the size of parsed_ are dropped.
        int value = -1;
        for (const char ch : parameters_) {
            if (ch >= '0' && ch <= '9') {
                value = (value < 0 ? 0 : value) * 10 + (ch - '0');
            } else if (ch == ';' || ch == ':') {
                if (parsedCount_ < parsed_.size()) {
                    parsed_[parsedCount_++] = value < 0 ? 0 : value;
                }
                value = -1;
            }
        }
        if ((value >= 0 || !parameters_.empty()) && parsedCount_ < parsed_.size()) {
            parsed_[parsedCount_++] = value < 0 ? 0 : value;
        }
    }
    if (privateMarker_ == '?') {
        if (byte == 'h' || byte == 'l') {
            const bool set = byte == 'h';
            for (std::size_t i = 0; i < parsedCount_; ++i) {
                if (parsed_[i] == 25) {
                    cursorVisible_ = set;
                } else if (parsed_[i] == 1049 || parsed_[i] == 47 || parsed_[i] == 1047) {
                    // The alternate screen starts blank; what the normal screen held is not
                    // of interest here.
                    const VtAttribute keep = attribute_;
                    // Blank takes over the current background, so the attribute is put back to its
                    // default for the fill and restored afterwards. Entering and leaving the
                    // alternate screen both clear the cells.
                    attribute_ = VtAttribute{};
                    cells_.fill(Blank());
                    attribute_ = keep;
                }
            }
        }
        return;
    }
    // Sequences with a marker or an intermediate byte mean something else than their final byte
    // alone: CSI > 4;1 m must not be read as a change of rendition to bold.
    if (privateMarker_ != 0 || intermediate_ != 0) {
        return;
    }
    const int n = Parameter(0, 1);
    switch (byte) {
        case 'A':
            // A cursor at or below the top of the scroll region stops at that top; one that is
            // already above it can go up to the first row. Moving down mirrors this at the bottom.
            cursorRow_ = std::max(cursorRow_ < scrollTop_ ? 0 : scrollTop_, cursorRow_ - n);
            pendingWrap_ = false;
            break;
        case 'B':
        case 'e':
            cursorRow_ =
                std::min(cursorRow_ > scrollBottom_ ? rows - 1 : scrollBottom_, cursorRow_ + n);
            pendingWrap_ = false;
            break;
        case 'C':
        case 'a':
            cursorColumn_ = std::min(columns - 1, cursorColumn_ + n);
            pendingWrap_ = false;
            break;
        case 'D':
            cursorColumn_ = std::max(0, cursorColumn_ - n);
            pendingWrap_ = false;
            break;
        case 'E':
            cursorRow_ = std::min(rows - 1, cursorRow_ + n);
            cursorColumn_ = 0;
            pendingWrap_ = false;
            break;
        case 'F':
            cursorRow_ = std::max(0, cursorRow_ - n);
            cursorColumn_ = 0;
            pendingWrap_ = false;
            break;
        case 'G':
        case '`':
            cursorColumn_ = std::clamp(n - 1, 0, columns - 1);
            pendingWrap_ = false;
            break;
        case 'd':
            cursorRow_ = std::clamp(n - 1, 0, rows - 1);
            pendingWrap_ = false;
            break;
        case 'H':
        case 'f':
            cursorRow_ = std::clamp(Parameter(0, 1) - 1, 0, rows - 1);
            cursorColumn_ = std::clamp(Parameter(1, 1) - 1, 0, columns - 1);
            pendingWrap_ = false;
            break;
        case 'J': {
            // Read directly and not through Parameter, because 0 is a mode of its own here. Modes
            // 0 and 1 both include the cell under the cursor, and erasing does not move the
            // cursor.
            const int mode = parsedCount_ > 0 ? parsed_[0] : 0;
            if (mode == 0) {
                EraseCells(cursorRow_, cursorColumn_, columns - 1);
                for (int r = cursorRow_ + 1; r < rows; ++r) {
                    EraseCells(r, 0, columns - 1);
                }
            } else if (mode == 1) {
                for (int r = 0; r < cursorRow_; ++r) {
                    EraseCells(r, 0, columns - 1);
                }
                EraseCells(cursorRow_, 0, cursorColumn_);
            } else {
                for (int r = 0; r < rows; ++r) {
                    EraseCells(r, 0, columns - 1);
                }
            }
            break;
        }
        case 'K': {
            const int mode = parsedCount_ > 0 ? parsed_[0] : 0;
            if (mode == 0) {
                EraseCells(cursorRow_, cursorColumn_, columns - 1);
            } else if (mode == 1) {
                EraseCells(cursorRow_, 0, cursorColumn_);
            } else {
                EraseCells(cursorRow_, 0, columns - 1);
            }
            break;
        }
        case 'X':
            // The last cell is included, hence the minus one: CSI 3 X at column 10 clears 10, 11
            // and 12.
            EraseCells(cursorRow_, cursorColumn_, std::min(columns - 1, cursorColumn_ + n - 1));
            break;
        case '@': {
            const int count = std::min(n, columns - cursorColumn_);
            // Copying runs from the right edge leftwards, so each cell is read before it is
            // overwritten. With 2 blanks at column 5, column 7 gets the old 5 and then 5 and 6 are
            // cleared; what is pushed past the edge is lost.
            for (int c = columns - 1; c >= cursorColumn_ + count; --c) {
                CellRef(cursorRow_, c) = CellRef(cursorRow_, c - count);
            }
            EraseCells(cursorRow_, cursorColumn_, cursorColumn_ + count - 1);
            pendingWrap_ = false;
            break;
        }
        case 'P': {
            const int count = std::min(n, columns - cursorColumn_);
            // Deleting pulls cells to the left, so it copies from left to right, and the blanks
            // appear at the right edge.
            for (int c = cursorColumn_; c + count < columns; ++c) {
                CellRef(cursorRow_, c) = CellRef(cursorRow_, c + count);
            }
            EraseCells(cursorRow_, columns - count, columns - 1);
            pendingWrap_ = false;
            break;
        }
        case 'L':
            // Lines are inserted by scrolling only the part of the region from the cursor's row
            // down, which leaves the rows above and those outside the region alone. With the
            // cursor outside the region nothing happens.
            if (cursorRow_ >= scrollTop_ && cursorRow_ <= scrollBottom_) {
                ScrollDown(cursorRow_, scrollBottom_, n);
                cursorColumn_ = 0;
            }
            break;
        case 'M':
            if (cursorRow_ >= scrollTop_ && cursorRow_ <= scrollBottom_) {
                ScrollUp(cursorRow_, scrollBottom_, n);
                cursorColumn_ = 0;
            }
            break;
        case 'S':
            ScrollUp(scrollTop_, scrollBottom_, n);
            break;
        case 'T':
            ScrollDown(scrollTop_, scrollBottom_, n);
            break;
        case 'b':
            // The copies go through Print, so they wrap and scroll like typed text and take the
            // present attribute, not the one of the first glyph.
            for (int i = 0; i < n; ++i) {
                Print(lastGlyph_);
            }
            break;
        case 'm':
            SelectGraphicRendition();
            break;
        case 'r': {
            const int top = Parameter(0, 1) - 1;
            const int bottom = Parameter(1, rows) - 1;
            // A region needs at least two rows and must fit the screen, otherwise the old one
            // stays; the cursor goes home in either case. CSI r without parameters selects the
            // whole screen, and CSI 5;20r the rows 4 to 19 counted from 0.
            if (top < bottom && bottom < rows) {
                scrollTop_ = top;
                scrollBottom_ = bottom;
            }
            cursorRow_ = 0;
            cursorColumn_ = 0;
            pendingWrap_ = false;
            break;
        }
        case 's':
            savedRow_ = cursorRow_;
            savedColumn_ = cursorColumn_;
            break;
        case 'u':
            cursorRow_ = savedRow_;
            cursorColumn_ = savedColumn_;
            pendingWrap_ = false;
            break;
        default:
            break;
    }
}

void VtScreen::SelectGraphicRendition() {
    if (parsedCount_ == 0) {
        attribute_ = VtAttribute{};
        return;
    }
    // Parameters apply from left to right on top of the present attribute: 0;1;31 first resets,
    // then adds bold and foreground 1. Unknown codes are passed over.
    for (std::size_t i = 0; i < parsedCount_; ++i) {
        const int p = parsed_[i];
        if (p == 0) {
            attribute_ = VtAttribute{};
        } else if (p == 1) {
            attribute_.bold = true;
        } else if (p == 5 || p == 6) {
            attribute_.blink = true;
        } else if (p == 7) {
            attribute_.reverse = true;
        } else if (p == 22) {
            attribute_.bold = false;
        } else if (p == 25) {
            attribute_.blink = false;
        } else if (p == 27) {
            attribute_.reverse = false;
        } else if (p >= 30 && p <= 37) {
            attribute_.foreground = p - 30;
        } else if (p == 39) {
            attribute_.foreground = -1;
        } else if (p >= 40 && p <= 47) {
            attribute_.background = p - 40;
        } else if (p == 49) {
            attribute_.background = -1;
        } else if (p >= 90 && p <= 97) {
            // Bright colours follow the eight plain ones, so 90 to 97 become 8 to 15; -1 stands
            // for the default colour.
            attribute_.foreground = p - 90 + 8;
        } else if (p >= 100 && p <= 107) {
            attribute_.background = p - 100 + 8;
        } else if (p == 38 || p == 48) {
            int colour = -1;
            // The index must be consumed together with the 5. In 38;5;1 the last two numbers would
            // otherwise be taken as blink and bold.
            if (i + 2 < parsedCount_ && parsed_[i + 1] == 5) {
                colour = parsed_[i + 2];
                i += 2;
            } else if (i + 4 < parsedCount_ && parsed_[i + 1] == 2) {
                // Direct colours have no place in the palette index, so their three components are
                // skipped and the colour stays as it was.
                i += 4;
            }
            if (colour >= 0) {
                (p == 38 ? attribute_.foreground : attribute_.background) = colour;
            }
        }
    }
}

void VtScreen::LineFeed() {
    pendingWrap_ = false;
    // Only the last row of the region scrolls. A cursor below the region moves down to the last
    // row of the screen and then stays there.
    if (cursorRow_ == scrollBottom_) {
        ScrollUp(scrollTop_, scrollBottom_, 1);
    } else if (cursorRow_ < rows - 1) {
        ++cursorRow_;
    }
}

void VtScreen::ReverseIndex() {
    pendingWrap_ = false;
    if (cursorRow_ == scrollTop_) {
        ScrollDown(scrollTop_, scrollBottom_, 1);
    } else if (cursorRow_ > 0) {
        --cursorRow_;
    }
}

void VtScreen::ScrollUp(int top, int bottom, int count) {
    // Limiting the count to the height of the region makes a larger one clear it entirely, and
    // keeps the erasing loop below from starting above `top`.
    count = std::min(count, bottom - top + 1);
    for (int r = top; r <= bottom - count; ++r) {
        for (int c = 0; c < columns; ++c) {
            CellRef(r, c) = CellRef(r + count, c);
        }
    }
    for (int r = bottom - count + 1; r <= bottom; ++r) {
        EraseCells(r, 0, columns - 1);
    }
}

void VtScreen::ScrollDown(int top, int bottom, int count) {
    count = std::min(count, bottom - top + 1);
    // The sources lie above their targets, so the copy starts at the bottom; from the top, the
    // first row would be repeated downwards. ScrollUp goes the other way for the same reason.
    for (int r = bottom; r >= top + count; --r) {
        for (int c = 0; c < columns; ++c) {
            CellRef(r, c) = CellRef(r - count, c);
        }
    }
    for (int r = top; r < top + count; ++r) {
        EraseCells(r, 0, columns - 1);
    }
}

// Both ends are included, and columns are clipped to the screen, but the row must be valid. Cells
// take the background current at this moment, so rows opened by scrolling are coloured like erased
// ones.
void VtScreen::EraseCells(int row, int from, int to) {
    const VtCell blank = Blank();
    for (int c = std::max(0, from); c <= to && c < columns; ++c) {
        CellRef(row, c) = blank;
    }
}

}  // namespace noughts::bench
