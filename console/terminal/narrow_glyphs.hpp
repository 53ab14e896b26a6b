// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

namespace noughts {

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
