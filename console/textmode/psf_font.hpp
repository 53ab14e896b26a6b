// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace noughts {

// The 256 glyphs of an 8 x 16 character generator, indexed by code page 437 code. Row r of a
// glyph is one byte, its most significant bit the leftmost of the 8 pixels.
class Font8x16 {
public:
    static constexpr int glyphWidth = 8;
    static constexpr int glyphHeight = 16;

    std::uint8_t Row(std::uint8_t code, int row) const {
        return glyphs_[code][static_cast<std::size_t>(row)];
    }

    // Reads a PC Screen Font, version 1 (the Linux console's PSF1: a 4-byte header, 256 or
    // 512 glyphs of 8 pixels by `charsize` rows, and an optional Unicode table). The glyph of
    // each code is the one the Unicode table gives for that code's character; a font without
    // a table, or a character the table lacks, takes the glyph in the code's own position.
    // Returns the font, or why the data is no usable 8 x 16 font.
    static std::variant<Font8x16, std::string> FromPsf1(std::span<const std::uint8_t> data);

private:
    std::array<std::array<std::uint8_t, glyphHeight>, 256> glyphs_{};
};

}  // namespace noughts
