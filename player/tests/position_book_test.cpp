// SPDX-License-Identifier: GPL-2.0-or-later

#include <algorithm>
#include <array>
#include <string_view>

#include <gtest/gtest.h>

#include "model/tables.hpp"
#include "player/position_book.hpp"

namespace noughts {
namespace {

// Checks the position book's data and its lookup: the form of the entries, the one repeated board,
// the grouping by number of marks, and sample searches. Entries go by number from 1, so Entry
// subtracts one, and at() throws when a number is out of range.
std::string_view Entry(int number) {
    return positionBook.at(static_cast<std::size_t>(number - 1));
}

int CountOf(std::string_view text, char c) {
    return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// Squares count from 1 and characters from 0, hence each - 1. For line = 7 the table gives squares
// 3, 5, 7, read at characters 2, 4, 6.
bool HasCompleteLine(std::string_view board) {
    for (std::size_t line = 0; line < 8; ++line) {
        const char first = board[static_cast<std::size_t>(builtin::lineTable[3 * line] - 1)];
        // Without this test three empty cells would count as a line.
        if (first != '0' &&
            board[static_cast<std::size_t>(builtin::lineTable[3 * line + 1] - 1)] == first &&
            board[static_cast<std::size_t>(builtin::lineTable[3 * line + 2] - 1)] == first) {
            return true;
        }
    }
    return false;
}

TEST(PositionBook, EveryEntryIsAPlayablePositionWithAnEmptySquareToPlay) {
    ASSERT_EQ(positionBook.size(), 175u);
    for (int n = 1; n <= 175; ++n) {
        const std::string_view entry = Entry(n);
        // Fatal, since the loop below indexes nine characters of both halves.
        ASSERT_EQ(entry.size(), 18u) << "entry " << n;
        const std::string_view board = BookBoard(entry);
        const std::string_view mask = BookMask(entry);
        EXPECT_EQ(board.find_first_not_of("012"), std::string_view::npos) << "entry " << n;
        EXPECT_EQ(mask.find_first_not_of("01"), std::string_view::npos) << "entry " << n;
        EXPECT_GE(CountOf(mask, '1'), 1) << "entry " << n;
        // One direction only: a mask may leave out an empty square, but must not allow an occupied
        // one.
        for (std::size_t i = 0; i < 9; ++i) {
            EXPECT_FALSE(mask[i] == '1' && board[i] != '0')
                << "entry " << n << " allows occupied square " << i + 1;
        }
        EXPECT_FALSE(HasCompleteLine(board)) << "entry " << n;
    }
}

TEST(PositionBook, OnlyEntries89And112ShareABoard) {
    for (int a = 1; a <= 175; ++a) {
        for (int b = a + 1; b <= 175; ++b) {
            if (BookBoard(Entry(a)) == BookBoard(Entry(b))) {
                // Reached only for equal boards, so this loop alone would also pass with no
                // repeat; the checks after it demand the pair.
                EXPECT_TRUE(a == 89 && b == 112) << "entries " << a << " and " << b;
            }
        }
    }
    EXPECT_EQ(Entry(89), "120010002001101100");
    // Compares all 18 characters, so the masks agree too and it makes no difference that a search
    // stops at 89.
    EXPECT_EQ(Entry(112), Entry(89));
}

TEST(PositionBook, EntriesStandInTheirLayout) {
    struct Range {
        int first, last, xs, os;
    };
    // The ranges join without a gap from 1 to 175, so each entry has its mark counts checked.
    const Range ranges[] = {
        {1, 1, 0, 0},     {2, 10, 1, 0},    {11, 34, 1, 1},   {35, 60, 2, 1},   {61, 135, 2, 2},
        {136, 139, 3, 2}, {140, 140, 3, 3}, {141, 160, 3, 2}, {161, 161, 4, 1}, {162, 175, 3, 3},
    };
    for (const Range& r : ranges) {
        for (int n = r.first; n <= r.last; ++n) {
            const std::string_view board = BookBoard(Entry(n));
            EXPECT_EQ(CountOf(board, '1'), r.xs) << "entry " << n;
            EXPECT_EQ(CountOf(board, '2'), r.os) << "entry " << n;
        }
    }
    // One x on square 1, 2, ..., 9 in turn.
    for (int n = 2; n <= 10; ++n) {
        // Entry n has its x on square n - 1, which is character n - 2: entry 6 holds it on square
        // 5.
        EXPECT_EQ(BookBoard(Entry(n))[static_cast<std::size_t>(n - 2)], '1') << "entry " << n;
    }
    // The computer's first o on 1, 2, then 5, with the player's x on each other square in
    // turn.
    const std::array<int, 3> computerSquares{1, 2, 5};
    // Runs on across all three squares of the o, eight entries each: 11..18, 19..26 and 27..34.
    // Entry 19 is thus o on 2 with x on 1.
    int n = 11;
    for (const int o : computerSquares) {
        for (int x = 1; x <= 9; ++x) {
            if (x == o) {
                continue;
            }
            const std::string_view board = BookBoard(Entry(n));
            EXPECT_EQ(board[static_cast<std::size_t>(o - 1)], '2') << "entry " << n;
            EXPECT_EQ(board[static_cast<std::size_t>(x - 1)], '1') << "entry " << n;
            ++n;
        }
    }
    EXPECT_EQ(n, 35);
}

TEST(FindBookEntry, TakesTheFirstMatchOrReportsNone) {
    EXPECT_EQ(FindBookEntry("000000000"), 1);
    EXPECT_EQ(BookMask(Entry(1)), "111111111");
    EXPECT_EQ(FindBookEntry("000010000"), 6);
    EXPECT_EQ(BookMask(Entry(6)), "101000101");
    EXPECT_EQ(FindBookEntry("010000000"), 3);
    EXPECT_EQ(BookMask(Entry(3)), "101010010");
    EXPECT_EQ(FindBookEntry("120010002"), 89);
    EXPECT_EQ(FindBookEntry("020102211"), 175);
    // A board with no entry gives an empty result, not 0 or an error.
    EXPECT_EQ(FindBookEntry("210221100"), std::nullopt);
}

}  // namespace
}  // namespace noughts
