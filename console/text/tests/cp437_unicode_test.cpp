// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/text/cp437_unicode.hpp"

#include <gtest/gtest.h>

#include <set>

namespace noughts {
namespace {

// Pins down the code page 437 table in both directions: fixed samples check single entries, and a
// sweep requires UnicodeToCp437 to undo cp437ToUnicode.
TEST(Cp437Unicode, SpotChecks) {
    EXPECT_EQ(cp437ToUnicode[0x01], U'\u263A');  // ☺
    EXPECT_EQ(cp437ToUnicode[0x1B], U'\u2190');  // ←
    EXPECT_EQ(cp437ToUnicode['A'], U'A');
    EXPECT_EQ(cp437ToUnicode[0x7F], U'\u2302');  // ⌂
    EXPECT_EQ(cp437ToUnicode[0x82], U'\u00E9');  // é
    EXPECT_EQ(cp437ToUnicode[0xAF], U'\u00BB');  // »
    EXPECT_EQ(cp437ToUnicode[0xB3], U'\u2502');  // │
    EXPECT_EQ(cp437ToUnicode[0xC5], U'\u253C');  // ┼
    EXPECT_EQ(cp437ToUnicode[0xDA], U'\u250C');  // ┌
    EXPECT_EQ(cp437ToUnicode[0xD9], U'\u2518');  // ┘
    EXPECT_EQ(cp437ToUnicode[0xE1], U'\u00DF');  // ß
    EXPECT_EQ(cp437ToUnicode[0xFE], U'\u25A0');  // ■
    EXPECT_EQ(cp437ToUnicode[0xFF], U'\u00A0');
}

TEST(Cp437Unicode, EveryGlyphAboveTheControlsIsDistinctAndReversible) {
    std::set<char32_t> seen;
    // The sweep starts at 1, so nothing here fixes what code 0 maps to.
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = cp437ToUnicode[static_cast<std::size_t>(code)];
        // A glyph listed under two codes could lead back to only one of them.
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code;
        // A missing glyph fails here too, since an empty optional equals no number.
        EXPECT_EQ(UnicodeToCp437(glyph), code) << "code " << code;
        // Unicode's own control ranges are barred; code 255 just passes, as U+00A0 is the first
        // value after them.
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    }
    EXPECT_EQ(UnicodeToCp437(U' '), 32);
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // €
}

}  // namespace
}  // namespace noughts
