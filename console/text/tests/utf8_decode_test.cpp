// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/text/utf8_decode.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

// Checks DecodeUtf8 on well-formed characters of one to four bytes and on malformed input, where
// the number of U+FFFD matters as much as their presence.
TEST(DecodeUtf8, CharactersOfEveryLength) {
    EXPECT_EQ(DecodeUtf8("x5 "), U"x5 ");
    EXPECT_EQ(DecodeUtf8("\xC3\xA9"), U"\u00E9");                        // é
    EXPECT_EQ(DecodeUtf8("\xE2\x94\x80\xE2\x96\xA0"), U"\u2500\u25A0");  // ─■
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), U"\U0001F600");
    EXPECT_EQ(DecodeUtf8(""), U"");
}

TEST(DecodeUtf8, EachMalformedPartBecomesOneReplacementAndDecodingGoesOn) {
    struct Case {
        const char* name;
        std::string_view bytes;
        std::u32string_view decoded;
    };
    // The count follows from where a character breaks off. E0 accepts only A0 to BF next, so in E0
    // 80 AF the 80 ends it, and 80 and AF then fail singly: three replacements. The first literal
    // is split because a hex escape would take the letter b as another digit.
    const Case cases[] = {
        {"lone continuation byte",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"cut short at the end", "a\xE2\x94", U"a\uFFFD"},
        {"cut short by an ASCII byte", "\xE2\x94x", U"\uFFFDx"},
        {"cut short by a new lead byte", "\xC3\xC3\xA9", U"\uFFFD\u00E9"},
        {"overlong two-byte form", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"byte that is never UTF-8", "\xFF", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeUtf8(c.bytes), c.decoded) << c.name;
    }
}

}  // namespace
}  // namespace noughts
