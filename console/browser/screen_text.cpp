// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/screen_text.hpp"

#include "console/text/cp437_unicode.hpp"
#include "console/text/utf8_encode.hpp"

namespace noughts {

// Turns the screen's cells into lines of UTF-8, finding where each row's text ends before encoding
// it.
std::string ScreenText(const ScreenModel& screen) {
    std::string text;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
        if (row > 1) {
            text += '\n';
        }
        // Blanks are judged after conversion to Unicode; a blank row brings end to 0 and adds no
        // characters.
        int end = ScreenModel::columns;
        while (end > 0 && cp437ToUnicode[screen.At(row, end).code] == U' ') {
            --end;
        }
        for (int column = 1; column <= end; ++column) {
            text += EncodeUtf8(cp437ToUnicode[screen.At(row, column).code]);
        }
    }
    return text;
}

}  // namespace noughts
