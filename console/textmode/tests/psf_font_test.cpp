// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/psf_font.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/text/cp437_unicode.hpp"

namespace noughts {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PSF1 font of `glyphCount` glyphs of 16 rows in which every row of glyph g is the byte
// g & 0xFF, with the Unicode table `table` (already encoded) after the glyphs.
Bytes MakeFont(std::uint8_t mode, std::size_t glyphCount, const Bytes& table = {}) {
    Bytes font = {0x36, 0x04, mode, 16};
    for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
        font.insert(font.end(), 16, static_cast<std::uint8_t>(glyph));
    }
    font.insert(font.end(), table.begin(), table.end());
    return font;
}

void Put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A table that gives glyph g the character of code page 437 code `order[g]`.
Bytes TableFor(const std::vector<std::uint8_t>& order) {
    Bytes table;
    for (const std::uint8_t code : order) {
        Put16(table, static_cast<std::uint16_t>(cp437ToUnicode[code]));
        Put16(table, 0xFFFF);
    }
    return table;
}

Font8x16 Parse(const Bytes& data) {
    auto result = Font8x16::FromPsf1(data);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << *error;
        return Font8x16{};
    }
    return std::get<Font8x16>(result);
}

TEST(PsfFont, WithoutATableGlyphsStandInCodeOrder) {
    const Font8x16 font = Parse(MakeFont(0x00, 256));
    EXPECT_EQ(font.Row(0x41, 0), 0x41);
    EXPECT_EQ(font.Row(0xFE, 15), 0xFE);
}

TEST(PsfFont, TheUnicodeTableChoosesEachCodesGlyph) {
    // Glyphs in reverse order: glyph g shows the character of code 255 - g.
    std::vector<std::uint8_t> order(256);
    for (int g = 0; g < 256; ++g) {
        order[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(255 - g);
    }
    const Font8x16 font = Parse(MakeFont(0x02, 256, TableFor(order)));
    EXPECT_EQ(font.Row(0x41, 3), 255 - 0x41);
    EXPECT_EQ(font.Row(0xC4, 3), 255 - 0xC4);
}

TEST(PsfFont, SequencesAreSkippedAndMissingCharactersKeepTheirPosition) {
    Bytes table;
    // Glyph 0: a sequence only (A followed by a combining ring), no character of its own.
    Put16(table, 0xFFFE);
    Put16(table, 'A');
    Put16(table, 0x030A);
    Put16(table, 0xFFFF);
    // Glyph 1: the letter A. Every other glyph: nothing.
    Put16(table, 'A');
    Put16(table, 0xFFFF);
    for (int g = 2; g < 512; ++g) {
        Put16(table, 0xFFFF);
    }
    const Font8x16 font = Parse(MakeFont(0x01 | 0x04, 512, table));
    EXPECT_EQ(font.Row('A', 0), 1);
    EXPECT_EQ(font.Row('B', 0), 'B');
}

struct DamagedCase {
    const char* name;
    Bytes data;
};

TEST(PsfFont, DamagedDataIsRefusedWithAReason) {
    Bytes cut = MakeFont(0x00, 256);
    cut.pop_back();
    Bytes tableCut = MakeFont(0x02, 256, TableFor(std::vector<std::uint8_t>(255, 'x')));
    Bytes psf2 = MakeFont(0x00, 256);
    psf2[0] = 0x72;
    Bytes tall = MakeFont(0x00, 256);
    tall[3] = 14;
    const DamagedCase cases[] = {
        {"empty", {}},
        {"header only", {0x36, 0x04}},
        {"another format", psf2},
        {"8 x 14 glyphs", tall},
        {"glyphs cut short", cut},
        {"table cut short", tableCut},
        {"512 glyphs announced, 256 given",
         [] {
             Bytes b = MakeFont(0x00, 256);
             b[2] = 0x01;
             return b;
         }()},
    };
    for (const DamagedCase& c : cases) {
        const auto result = Font8x16::FromPsf1(c.data);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.name;
        EXPECT_FALSE(std::get<std::string>(result).empty()) << c.name;
    }
}

}  // namespace
}  // namespace noughts
