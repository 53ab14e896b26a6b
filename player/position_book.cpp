// SPDX-License-Identifier: GPL-2.0-or-later

#include "player/position_book.hpp"

namespace noughts {

// Scans from the front, so the lowest number wins when boards repeat; a match at index 88 returns
// 89.
std::optional<int> FindBookEntry(std::string_view boardKey) {
    for (std::size_t i = 0; i < positionBook.size(); ++i) {
        if (BookBoard(positionBook[i]) == boardKey) {
            return static_cast<int>(i) + 1;
        }
    }
    return std::nullopt;
}

}  // namespace noughts
