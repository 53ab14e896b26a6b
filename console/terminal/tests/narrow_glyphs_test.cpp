// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/terminal/narrow_glyphs.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

// Checks that all 256 codes of code page 437 map to a printable ASCII character, along with a kind
// that tells plain text from the terminal's line-drawing set.
TEST(NarrowGlyphs, ArePrintableAsciiOrLineDrawing) {
    // The counter is an int because an eight-bit one would wrap before reaching 256 and the loop
    // would not end.
    for (int code = 0; code < 256; ++code) {
        const NarrowGlyph glyph = Cp437NarrowGlyph(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(glyph.character >= 0x20 && glyph.character < 0x7F) << "code " << code;
    }
    using Kind = NarrowGlyph::Kind;
    EXPECT_EQ(Cp437NarrowGlyph('x'), (NarrowGlyph{Kind::ascii, 'x'}));
    // The character alone is ambiguous: 'x' is either the letter or a vertical line, single or
    // double.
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
