// SPDX-License-Identifier: GPL-2.0-or-later

// A whole run in the window, as a player plays it: the title, games at strength 1 until the
// player has won one, and Esc. After every answer the window must show, pixel for pixel, the
// screen that the console shows for the same keys.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>

#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using Board = std::array<char, 9>;

// What squares 1..9 hold: 'x', 'o' or ' '.
Board ReadBoard(const ScreenModel& screen) {
    Board board{};
    for (int square = 1; square <= 9; ++square) {
        const std::uint8_t code =
            screen.At(6 + 2 * ((square - 1) / 3), 36 + 4 * ((square - 1) % 3)).code;
        board[static_cast<std::size_t>(square - 1)] =
            code == 'x' || code == 'o' ? static_cast<char>(code) : ' ';
    }
    return board;
}

// The square that completes a line of two of `mark`, if any.
std::optional<int> Completing(const Board& board, char mark) {
    constexpr int lines[8][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 4, 7},
                                 {2, 5, 8}, {3, 6, 9}, {1, 5, 9}, {3, 5, 7}};
    for (const auto& line : lines) {
        int marks = 0;
        int empty = 0;
        for (const int square : line) {
            const char held = board[static_cast<std::size_t>(square - 1)];
            marks += held == mark ? 1 : 0;
            empty = held == ' ' ? square : empty;
        }
        if (marks == 2 && empty != 0) {
            return empty;
        }
    }
    return std::nullopt;
}

// A player who plays to win: completes a line, else blocks one, else the centre, a corner or
// an edge.
int ChooseSquare(const Board& board) {
    if (const auto win = Completing(board, 'x')) {
        return *win;
    }
    if (const auto block = Completing(board, 'o')) {
        return *block;
    }
    for (const int square : {5, 1, 3, 7, 9, 2, 4, 6, 8}) {
        if (board[static_cast<std::size_t>(square - 1)] == ' ') {
            return square;
        }
    }
    return 1;
}

std::vector<TypedKey> Answer(std::string_view text) {
    std::vector<TypedKey> keys = Characters(text);
    keys.push_back(Enter());
    return keys;
}

TEST(WindowGame, TheTitleGamesToAWinWithItsBannerAndEscAsTheConsoleShowsThem) {
    WindowSession session;
    const auto title = session.ExpectShown();
    ASSERT_TRUE(title);
    ASSERT_TRUE(Shows(*title, "Choose level"));

    session.Type(Answer("1"));
    ASSERT_TRUE(session.ExpectShown());
    bool won = false;
    for (int game = 0; game < 12 && !won; ++game) {
        session.Type(Answer("1"));  // the player starts
        auto screen = session.ExpectShown();
        ASSERT_TRUE(screen);
        while (!Shows(*screen, "Press a key or")) {
            ASSERT_TRUE(Shows(*screen, "Give me your move")) << ScreenText(*screen);
            session.Type(Answer(std::to_string(ChooseSquare(ReadBoard(*screen)))));
            screen = session.ExpectShown();
            ASSERT_TRUE(screen);
        }
        // The banner of the player's win stands on row 14, the winning line blinks.
        won = Shows(*screen, "YOU");
        if (!won) {
            session.Type(Characters(" "));
            ASSERT_TRUE(session.ExpectShown());
        }
    }
    ASSERT_TRUE(won) << "no game won in twelve";

    session.Type({Escape()});
    const auto status = session.WaitExit();
    ASSERT_TRUE(status) << "the program did not end after Esc";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(session.ReplicaExitStatus(), 0);
    EXPECT_FALSE(session.X().Mapped(session.Window()));
}

}  // namespace
}  // namespace noughts::window_test
