// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/text/utf8_decode.hpp"

namespace noughts {

// Decodes UTF-8 as a state machine: a lead byte sets how many bytes remain and the range of the
// second, and each continuation adds six bits. Finish must come last, or a character cut short at
// the end would vanish.
bool Utf8Decoder::Continues(std::uint8_t byte) const {
    return Pending() && byte >= lower_ && byte <= upper_;
}

void Utf8Decoder::Feed(std::uint8_t byte, std::u32string& out) {
    if (Pending()) {
        if (!Continues(byte)) {
            Finish(out);
            // Finish has cleared the pending state, so this call reads the byte as a lead and goes
            // no deeper.
            Feed(byte, out);
            return;
        }
        codePoint_ = codePoint_ << 6 | (byte & 0x3Fu);
        // Only the second byte's range is ever narrowed.
        lower_ = 0x80;
        upper_ = 0xBF;
        if (--remaining_ == 0) {
            out.push_back(codePoint_);
        }
        return;
    }
    if (byte < 0x80) {
        out.push_back(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        remaining_ = 1;
        codePoint_ = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        remaining_ = 2;
        codePoint_ = byte & 0x0Fu;
        // E0 A0 80 is U+0800, the first value needing three bytes; ED 9F BF is U+D7FF, the last
        // before the surrogates.
        lower_ = byte == 0xE0 ? 0xA0 : 0x80;
        upper_ = byte == 0xED ? 0x9F : 0xBF;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        remaining_ = 3;
        codePoint_ = byte & 0x07u;
        lower_ = byte == 0xF0 ? 0x90 : 0x80;
        upper_ = byte == 0xF4 ? 0x8F : 0xBF;
    } else {
        out.push_back(replacementCharacter);
    }
}

void Utf8Decoder::Finish(std::u32string& out) {
    if (Pending()) {
        out.push_back(replacementCharacter);
    }
    remaining_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    Utf8Decoder decoder;
    for (const char byte : text) {
        decoder.Feed(static_cast<std::uint8_t>(byte), out);
    }
    decoder.Finish(out);
    return out;
}

}  // namespace noughts
