// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace noughts {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

// Reads UTF-8 a byte at a time, as a terminal delivers it, with the one policy of every front
// end for malformed text: each malformed part (a byte that starts no character, a character
// cut short, an overlong form, a surrogate, a value past U+10FFFF) becomes one U+FFFD, which
// the front ends answer with the alert like any character the PC had no code for. A byte that
// breaks a character off is read again as the start of the next.
class Utf8Decoder {
public:
    // Appends the characters that `byte` completes or breaks off (none, one or two) to `out`.
    void Feed(std::uint8_t byte, std::u32string& out);
    // Whether a character has begun and waits for its next byte.
    bool Pending() const { return remaining_ > 0; }
    // Whether `byte` goes on the character that has begun, rather than breaking it off.
    bool Continues(std::uint8_t byte) const;
    // Ends the text: a character cut short becomes U+FFFD.
    void Finish(std::u32string& out);

private:
    char32_t codePoint_ = 0;
    int remaining_ = 0;
    // The range of the next byte; the second byte's excludes overlong forms, surrogates and
    // values past U+10FFFF.
    std::uint8_t lower_ = 0x80;
    std::uint8_t upper_ = 0xBF;
};

// The characters of UTF-8 text, as a window system or a browser hands typed text over.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace noughts
