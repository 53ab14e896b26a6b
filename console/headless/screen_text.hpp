// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

#include "console/screen_model.hpp"

namespace noughts {

// The character codes of `length` cells of one row, from `column` on (clipped at column 80),
// as a string of code page 437 codes: RowText(screen, 18, 1, 5) == "Give ".
inline std::string RowText(const ScreenModel& screen, int row, int column = 1,
                           int length = ScreenModel::columns) {
    std::string text;
    for (int c = column; c < column + length && c <= ScreenModel::columns; ++c) {
        text.push_back(static_cast<char>(screen.At(row, c).code));
    }
    return text;
}

// A whole row without its trailing blanks.
inline std::string TrimmedRowText(const ScreenModel& screen, int row) {
    std::string text = RowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

inline Attribute AttributeAt(const ScreenModel& screen, int row, int column) {
    return screen.At(row, column).attribute;
}

}  // namespace noughts
