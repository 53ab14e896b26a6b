// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace noughts {

// One position of the book: 18 characters. The first nine are the board in canonical
// orientation ('0' Empty, '1' PlayerMark, '2' ComputerMark, squares 1..9); the last nine are
// the move mask in the same orientation ('1' where the computer may play).
using BookEntry = std::string_view;

inline constexpr std::size_t positionBookSize = 175;
inline constexpr std::size_t boardKeyLength = 9;

// The whole knowledge of the Unbeatable strength, entries 1..175 at indices 0..174.
extern const std::array<BookEntry, positionBookSize> positionBook;

// The board and the move mask of an entry.
constexpr std::string_view BookBoard(BookEntry entry) {
    return entry.substr(0, boardKeyLength);
}
constexpr std::string_view BookMask(BookEntry entry) {
    return entry.substr(boardKeyLength);
}

// The number (1..175) of the first entry whose board equals `boardKey`, or nothing.
std::optional<int> FindBookEntry(std::string_view boardKey);

}  // namespace noughts
