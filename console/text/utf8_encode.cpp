// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/text/utf8_encode.hpp"

#include <cstdint>

namespace noughts {

// Encodes a code point in the shortest UTF-8 form its value allows: the lead byte carries the
// length mark and the highest bits, each later byte six more under the mark 0x80.
std::string EncodeUtf8(char32_t character) {
    const auto c = static_cast<std::uint32_t>(character);
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | c >> 6);
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For U+2500 the top bits are 2, the middle six 0x14 and the low six 0, giving E2 94 80.
        bytes += static_cast<char>(0xE0 | c >> 12);
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | c >> 18);
        bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

}  // namespace noughts
