// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/psf_font.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/text/cp437_unicode.hpp"

namespace noughts {

namespace {

constexpr std::uint8_t magic0 = 0x36;
constexpr std::uint8_t magic1 = 0x04;
constexpr std::uint8_t mode512 = 0x01;     // 512 glyphs instead of 256
constexpr std::uint8_t modeHasTab = 0x02;  // a Unicode table follows the glyphs
constexpr std::uint8_t modeHasSeq = 0x04;  // the same, with sequences
constexpr std::size_t headerSize = 4;
constexpr std::uint16_t separator = 0xFFFF;      // ends one glyph's list
constexpr std::uint16_t sequenceStart = 0xFFFE;  // a combining sequence follows, to the separator

// Glyph number of each code's character, from the Unicode table; nullopt where it has none.
// Sequences (several code points that make one glyph together) name no single character and
// are skipped. Returns false when the table ends before every glyph has its list.
bool ReadUnicodeTable(std::span<const std::uint8_t> table, std::size_t glyphCount,
                      std::array<std::optional<std::size_t>, 256>& glyphOf) {
    std::vector<std::pair<char32_t, std::size_t>> pairs;
    std::size_t glyph = 0;
    bool inSequence = false;
    for (std::size_t at = 0; glyph < glyphCount; at += 2) {
        if (at + 2 > table.size()) {
            return false;
        }
        const auto value = static_cast<std::uint16_t>(table[at] | table[at + 1] << 8);
        if (value == separator) {
            ++glyph;
            inSequence = false;
        } else if (value == sequenceStart) {
            inSequence = true;
        } else if (!inSequence) {
            pairs.emplace_back(value, glyph);
        }
    }
    for (std::size_t code = 0; code < glyphOf.size(); ++code) {
        const char32_t wanted = cp437ToUnicode[code];
        const auto found = std::find_if(pairs.begin(), pairs.end(),
                                        [wanted](const auto& p) { return p.first == wanted; });
        if (found != pairs.end()) {
            glyphOf[code] = found->second;
        }
    }
    return true;
}

}  // namespace

std::variant<Font8x16, std::string> Font8x16::FromPsf1(std::span<const std::uint8_t> data) {
    if (data.size() < headerSize || data[0] != magic0 || data[1] != magic1) {
        return std::string{"not a PSF1 console font"};
    }
    const std::uint8_t mode = data[2];
    const std::size_t rowsPerGlyph = data[3];
    if (rowsPerGlyph != glyphHeight) {
        return std::string{"the font's glyphs are not 16 pixels high"};
    }
    const std::size_t glyphCount = (mode & mode512) != 0 ? 512 : 256;
    const std::size_t glyphBytes = glyphCount * rowsPerGlyph;
    if (data.size() < headerSize + glyphBytes) {
        return std::string{"the font file is cut short"};
    }
    const std::span<const std::uint8_t> glyphData = data.subspan(headerSize, glyphBytes);

    std::array<std::optional<std::size_t>, 256> glyphOf{};
    if ((mode & (modeHasTab | modeHasSeq)) != 0 &&
        !ReadUnicodeTable(data.subspan(headerSize + glyphBytes), glyphCount, glyphOf)) {
        return std::string{"the font's Unicode table is cut short"};
    }

    Font8x16 font;
    for (std::size_t code = 0; code < font.glyphs_.size(); ++code) {
        const std::size_t glyph = glyphOf[code].value_or(code);
        std::copy_n(glyphData.begin() + static_cast<std::ptrdiff_t>(glyph * rowsPerGlyph),
                    glyphHeight, font.glyphs_[code].begin());
    }
    return font;
}

}  // namespace noughts
