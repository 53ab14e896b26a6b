// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/full_repaint.hpp"

#include <cstdint>
#include <string>

namespace noughts::bench {

namespace {

std::size_t Utf8Length(char32_t glyph) {
    const auto c = static_cast<std::uint32_t>(glyph);
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

std::size_t DecimalLength(int value) {
    return std::to_string(value).size();
}

// The length of the shortest SGR that sets every rendition of `a` from scratch: reset, then
// the 16-colour forms (30-37/90-97, 40-47/100-107) or the 256-colour form above 15.
std::size_t RenditionLength(const test::VtAttribute& a) {
    std::size_t length = 4;  // ESC [ 0 ... m
    length += a.bold ? 2 : 0;
    length += a.blink ? 2 : 0;
    length += a.reverse ? 2 : 0;
    if (a.foreground >= 0 && a.foreground < 16) {
        length += 3;  // ;30 .. ;37, ;90 .. ;97
    } else if (a.foreground >= 16) {
        length += 6 + DecimalLength(a.foreground);  // ;38;5;N
    }
    if (a.background >= 0 && a.background < 8) {
        length += 3;  // ;40 .. ;47
    } else if (a.background >= 8 && a.background < 16) {
        length += 4;  // ;100 .. ;107
    } else if (a.background >= 16) {
        length += 6 + DecimalLength(a.background);  // ;48;5;N
    }
    return length;
}

}  // namespace

std::size_t FullRepaintBytes(const test::VtScreen& screen) {
    std::size_t bytes = 3;  // ESC [ H
    bool first = true;
    test::VtAttribute current{};
    for (int row = 1; row <= screen.Rows(); ++row) {
        bytes += 5 + DecimalLength(row);  // ESC [ row ; 1 H
        // The last cell of the last row is left out, as a real renderer must, to keep the
        // terminal from scrolling.
        const int last = row == screen.Rows() ? screen.Columns() - 1 : screen.Columns();
        for (int column = 1; column <= last; ++column) {
            const test::VtCell& cell = screen.At(row, column);
            if (first || !(cell.attribute == current)) {
                bytes += RenditionLength(cell.attribute);
                current = cell.attribute;
                first = false;
            }
            bytes += Utf8Length(cell.glyph);
        }
    }
    return bytes;
}

}  // namespace noughts::bench
