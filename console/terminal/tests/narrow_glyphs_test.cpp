// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/cp437_glyphs.hpp"

#include <gtest/gtest.h>

#include <set>

namespace noughts {
namespace {

TEST(Cp437Glyphs, SpotChecks) {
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

TEST(Cp437Glyphs, EveryGlyphAboveTheControlsIsDistinctAndReversible) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        const char32_t glyph = cp437ToUnicode[static_cast<std::size_t>(code)];
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << code;
        EXPECT_EQ(UnicodeToCp437(glyph), code) << "code " << code;
        EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    }
    EXPECT_EQ(UnicodeToCp437(U' '), 32);
    EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // €
}

TEST(Cp437Glyphs, NarrowGlyphsArePrintableAsciiOrLineDrawing) {
    for (int code = 0; code < 256; ++code) {
        const NarrowGlyph glyph = Cp437NarrowGlyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph.character >= 0x20 && glyph.character < 0x7F) << "code " << code;
    }
    using Kind = NarrowGlyph::Kind;
    EXPECT_EQ(Cp437NarrowGlyph('x'), (NarrowGlyph{Kind::ascii, 'x'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xB3), (NarrowGlyph{Kind::lineDrawing, 'x'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xBA), (NarrowGlyph{Kind::lineDrawing, 'x'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xC4), (NarrowGlyph{Kind::lineDrawing, 'q'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xC5), (NarrowGlyph{Kind::lineDrawing, 'n'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xDA), (NarrowGlyph{Kind::lineDrawing, 'l'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xD9), (NarrowGlyph{Kind::lineDrawing, 'j'}));
    EXPECT_EQ(Cp437NarrowGlyph(0x82), (NarrowGlyph{Kind::ascii, 'e'}));
    EXPECT_EQ(Cp437NarrowGlyph(0xAF), (NarrowGlyph{Kind::ascii, '>'}));
    EXPECT_EQ(Cp437NarrowGlyph(0), (NarrowGlyph{Kind::ascii, ' '}));
}

}  // namespace
}  // namespace noughts
