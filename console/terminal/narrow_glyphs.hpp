// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace noughts {

// The glyphs of the PC's character generator (code page 437) as Unicode code points, one
// entry per code 0..255. The control codes 0..31 and 127 have pictures of their own on the
// PC screen (smileys, card suits, arrows), and these are what the console shows for them.
extern const std::array<char32_t, 256> cp437ToUnicode;

// The code page 437 code of a Unicode character, if the PC has a glyph for it.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// How a code is shown on a terminal without Unicode: a plain ASCII character, or one of the
// terminal's line-drawing characters, named by its VT100 alternate-character-set letter
// ('q' horizontal line, 'x' vertical line, 'l' 'k' 'm' 'j' corners, 'a' checker board...).
struct NarrowGlyph {
    enum class Kind : std::uint8_t { ascii, lineDrawing };
    Kind kind = Kind::ascii;
    char character = ' ';
    friend constexpr bool operator==(NarrowGlyph, NarrowGlyph) = default;
};

NarrowGlyph Cp437NarrowGlyph(std::uint8_t code);

}  // namespace noughts
