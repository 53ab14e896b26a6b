// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/text/typed_text.hpp"

#include "console/text/cp437_unicode.hpp"
#include "console/text/utf8_decode.hpp"

namespace noughts {

// Turns UTF-8 into keys by decoding it to code points and looking each up in code page 437; a
// refused character keeps its place in the result as nullopt.
std::optional<Key> TypedCharacter(char32_t character) {
    const std::optional<std::uint8_t> code = UnicodeToCp437(character);
    // U+2665 is found, as code 3, so a successful lookup is not enough.
    if (code && *code >= 0x20) {
        return Key::Character(*code);
    }
    return std::nullopt;
}

std::vector<std::optional<Key>> TypedText(std::string_view utf8) {
    std::vector<std::optional<Key>> keys;
    for (const char32_t character : DecodeUtf8(utf8)) {
        keys.push_back(TypedCharacter(character));
    }
    return keys;
}

}  // namespace noughts
