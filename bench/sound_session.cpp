// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/sound_session.hpp"

#include <string>

#include "bench/board_view.hpp"
#include "bench/game_script.hpp"

namespace noughts::bench {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds patience{5000};

// The first write of a banner: "■YOU" or "■I" from column 3.
bool BannerStarted(const VtScreen& screen) {
    return screen.GlyphAt(14, 4) == U'Y' || screen.GlyphAt(14, 4) == U'I';
}

// Plays one game from the who-starts prompt; false on a failure.
bool PlayOne(PtySession& game, milliseconds pause, ShownMoments& shown) {
    Board board{};
    game.Send("1\r");
    for (;;) {
        if (!game.WaitFor(ShowsMovePrompt, patience)) {
            shown.failure = "no move prompt";
            return false;
        }
        game.ReadFor(pause);
        const int square = WinningMove(board);
        board[static_cast<std::size_t>(square - 1)] = Mark::player;
        game.Send(std::to_string(square) + "\r");
        const auto placed = [square](const VtScreen& s) {
            return s.GlyphAt(SquareRow(square), SquareColumn(square)) !=
                   static_cast<char32_t>(U'0' + square);
        };
        if (!game.WaitFor(placed, patience)) {
            shown.failure = "no x on square " + std::to_string(square);
            return false;
        }
        if (!HasLine(board, Mark::player) && CountMarks(board, Mark::empty) > 0) {
            const int computerMarks = CountMarks(board, Mark::computer);
            const auto answered = game.WaitFor(
                [computerMarks, &board](const VtScreen& s) {
                    return CountMarks(ReadBoard(s, board), Mark::computer) == computerMarks + 1;
                },
                patience);
            if (!answered) {
                shown.failure = "no answer of the computer";
                return false;
            }
            shown.answers.push_back(*answered);
            board = ReadBoard(game.Screen(), board);
        }
        const bool won = HasLine(board, Mark::player) || HasLine(board, Mark::computer);
        if (won) {
            const auto banner = game.WaitFor(BannerStarted, patience);
            if (!banner) {
                shown.failure = "no banner after a line";
                return false;
            }
            shown.banners.push_back(*banner);
            ++shown.wins;
        }
        if (won || CountMarks(board, Mark::empty) == 0) {
            if (!game.WaitFor(ShowsBetweenGamesPrompt, patience)) {
                shown.failure = "no between-games prompt";
                return false;
            }
            return true;
        }
    }
}

}  // namespace

ShownMoments PlayForSound(PtySession& game, int wins, milliseconds pause) {
    ShownMoments shown;
    if (!game.WaitFor(ShowsStrengthPrompt, patience)) {
        shown.failure = "no strength prompt";
        return shown;
    }
    game.Send("1\r");
    for (int round = 0; round < 4 * wins + 10 && shown.wins < wins; ++round) {
        if (!game.WaitFor(ShowsStarterPrompt, patience)) {
            shown.failure = "no who-starts prompt";
            return shown;
        }
        if (!PlayOne(game, pause, shown)) {
            return shown;
        }
        // The sweep's last tone outlasts the prompt that follows it.
        game.ReadFor(pause);
        game.Send(" ");
    }
    if (shown.wins < wins) {
        shown.failure = "too many draws";
    }
    return shown;
}

}  // namespace noughts::bench
