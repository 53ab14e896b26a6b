// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace noughts {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// The characters of UTF-8 text, as a window system hands typed text over. Every malformed
// part (a byte that starts no character, a character cut short, an overlong form, a
// surrogate, a value past U+10FFFF) becomes one U+FFFD, so that it is still answered, like any
// character the PC has no code for.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace noughts
