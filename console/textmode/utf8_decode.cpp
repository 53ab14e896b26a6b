// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/utf8_decode.hpp"

#include <cstdint>

namespace noughts {

// Decodes in one pass: the lead byte sets how many bytes follow, the first payload bits and the
// range of the second byte, and each further byte adds six bits. A malformed part gives one
// replacement character and decoding goes on behind it.
std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[at++]);
        if (lead < 0x80) {
            out.push_back(lead);
            continue;
        }
        int remaining = 0;
        char32_t codePoint = 0;
        // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
        std::uint8_t lower = 0x80;
        std::uint8_t upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            remaining = 1;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            remaining = 2;
            codePoint = lead & 0x0Fu;
            lower = lead == 0xE0 ? 0xA0 : 0x80;
            upper = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            remaining = 3;
            codePoint = lead & 0x07u;
            lower = lead == 0xF0 ? 0x90 : 0x80;
            upper = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            // Bytes 0x80..0xC1 and 0xF5..0xFF end here; each is consumed alone, so two stray
            // continuation bytes give two replacements.
            out.push_back(replacementCharacter);
            continue;
        }
        bool complete = true;
        for (; remaining > 0; --remaining) {
            const auto next =
                at < text.size() ? static_cast<std::uint8_t>(text[at]) : std::uint8_t{0};
            if (at >= text.size() || next < lower || next > upper) {
                // The byte that broke the character is read again as the start of the next.
                complete = false;
                break;
            }
            // For E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC.
            codePoint = codePoint << 6 | (next & 0x3Fu);
            // Only the second byte has a narrowed range, so it is widened again for those after
            // it.
            lower = 0x80;
            upper = 0xBF;
            ++at;
        }
        out.push_back(complete ? codePoint : replacementCharacter);
    }
    return out;
}

}  // namespace noughts
