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

}  // namespace noughts
