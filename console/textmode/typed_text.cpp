// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/typed_text.hpp"

#include "console/textmode/cp437_unicode.hpp"
#include "console/textmode/utf8_decode.hpp"

namespace noughts {

// Turns typed text into keys, one entry for each decoded character in order; nullopt keeps the
// place of a character that gives no key.
std::vector<std::optional<Key>> TypedText(std::string_view utf8) {
    std::vector<std::optional<Key>> keys;
    for (const char32_t character : DecodeUtf8(utf8)) {
        const std::optional<std::uint8_t> code = UnicodeToCp437(character);
        // A code below 0x20 gives no key even when the conversion succeeds.
        if (code && *code >= 0x20) {
            keys.emplace_back(Key::Character(*code));
        } else {
            keys.emplace_back(std::nullopt);
        }
    }
    return keys;
}

}  // namespace noughts
