// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/screen_text.hpp"

#include "console/textmode/cp437_unicode.hpp"

namespace noughts {

namespace {

// Code page 437's glyphs all lie in the Basic Multilingual Plane: three bytes at most.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ScreenText(const ScreenModel& screen) {
    std::string text;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        if (row > 1) {
            text += '\n';
        }
        int end = ScreenModel::columns;
        while (end > 0 && cp437ToUnicode[screen.At(row, end).code] == U' ') {
            --end;
        }
        for (int column = 1; column <= end; ++column) {
            AppendUtf8(text, cp437ToUnicode[screen.At(row, column).code]);
        }
    }
    return text;
}

}  // namespace noughts
