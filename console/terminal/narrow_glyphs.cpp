// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/narrow_glyphs.hpp"

#include <cassert>
#include <string_view>

#include "console/text/cp437_unicode.hpp"

namespace noughts {

namespace {

// The VT100 line-drawing letter closest to a glyph; single and double lines look alike there.
char LineDrawingLetter(char32_t codePoint) {
    // Single, double and mixed forms of a line share one letter, and the shapes of the half blocks
    // are lost: 0x2584 and 0x2588 both give '0'. A result of 0 is how the caller learns that the
    // set has nothing close.
    switch (codePoint) {
        case 0x2502:
        case 0x2551:
            return 'x';
        case 0x2500:
        case 0x2550:
            return 'q';
        case 0x253C:
        case 0x256C:
        case 0x256A:
        case 0x256B:
            return 'n';
        case 0x250C:
        case 0x2554:
        case 0x2552:
        case 0x2553:
            return 'l';
        case 0x2510:
        case 0x2557:
        case 0x2555:
        case 0x2556:
            return 'k';
        case 0x2514:
        case 0x255A:
        case 0x2558:
        case 0x2559:
            return 'm';
        case 0x2518:
        case 0x255D:
        case 0x255B:
        case 0x255C:
            return 'j';
        case 0x251C:
        case 0x2560:
        case 0x255E:
        case 0x255F:
            return 't';
        case 0x2524:
        case 0x2563:
        case 0x2561:
        case 0x2562:
            return 'u';
        case 0x2534:
        case 0x2569:
        case 0x2567:
        case 0x2568:
            return 'v';
        case 0x252C:
        case 0x2566:
        case 0x2564:
        case 0x2565:
            return 'w';
        case 0x2591:
            return 'h';
        case 0x2592:
            return 'a';
        case 0x2593:
        case 0x2588:
        case 0x2584:
        case 0x258C:
        case 0x2590:
        case 0x2580:
            return '0';
        case 0x2666:
            return '`';
        case 0x2022:
        case 0x2219:
        case 0x00B7:
            return '~';
        case 0x2191:
        case 0x25B2:
            return '-';
        case 0x2193:
        case 0x25BC:
            return '.';
        case 0x2192:
        case 0x25BA:
            return '+';
        case 0x2190:
        case 0x25C4:
            return ',';
        case 0x00B1:
            return 'g';
        case 0x2264:
            return 'y';
        case 0x2265:
            return 'z';
        case 0x00B0:
            return 'f';
        case 0x03C0:
            return '{';
        case 0x00A3:
            return '}';
        default:
            return 0;
    }
}

// Plain ASCII look-alikes for the codes outside 32..126.
constexpr std::string_view controlStandIns = " oo****o#o#mfdd*><|!PS-|^v><L-^v";
// Indexed by code - 0x80, 16 codes to a row: code 0xE1 has index 97, the second character of the
// seventh row, 'B'.
constexpr std::string_view highStandIns =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|+++++|++++++"
    "+++++-++++++++-+"
    "++++++++++++####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(controlStandIns.size() == 32 && highStandIns.size() == 128);

}  // namespace

NarrowGlyph Cp437NarrowGlyph(std::uint8_t code) {
    if (code >= 0x20 && code < 0x7F) {
        return {NarrowGlyph::Kind::ascii, static_cast<char>(code)};
    }
    if (const char letter = LineDrawingLetter(cp437ToUnicode[code]); letter != 0) {
        return {NarrowGlyph::Kind::lineDrawing, letter};
    }
    // This code lies between the two tables: it is past the end of the first, and code - 0x80
    // would be -1 in the second.
    if (code == 0x7F) {
        return {NarrowGlyph::Kind::ascii, '^'};
    }
    const char standIn = code < 0x20 ? controlStandIns[code] : highStandIns[code - 0x80];
    // The renderer hands this character to curses, which writes a control character as two cells,
    // such as ^A, and would push the rest of the row out of place.
    assert(standIn >= 0x20 && standIn < 0x7F);
    return {NarrowGlyph::Kind::ascii, standIn};
}

}  // namespace noughts
