// SPDX-License-Identifier: GPL-2.0-or-later

#include "bench/game_script.hpp"

#include <cstddef>
#include <string>

#include "tests/support/strength_prompt.hpp"

namespace noughts::bench {

namespace {

using std::chrono::milliseconds;

// Plays one game by script in a terminal and times what the screen shows. PlayGame sends a key,
// waits until a predicate over the screen holds and records the moment, keeping its own board to
// choose moves and to know when the game is over. A wait that times out leaves a failure text and
// the outcome at failed; EndOfGame sets another outcome only once the between-games prompt stands,
// so that the counters include that output.
OutputCounters Since(const OutputCounters& start, const OutputCounters& now) {
    return OutputCounters{now.bytes - start.bytes, now.updates - start.updates,
                          now.fullRepaintBytes - start.fullRepaintBytes};
}

bool EndOfGame(GameRecord& record, PtySession& game, const PlayStyle& style,
               const OutputCounters& counterStart, Outcome outcome) {
    if (!game.WaitFor(ShowsBetweenGamesPrompt, style.patience)) {
        record.failure = "no between-games prompt after the game";
        return false;
    }
    // The prompt is one write; let any rest of it arrive before the counters are read.
    game.ReadFor(milliseconds(30));
    record.output = Since(counterStart, game.Counters());
    record.outcome = outcome;
    return true;
}

}  // namespace

// The byte length of the text is also the number of cells read, which fits as long as each
// character takes one byte.
bool ShowsStrengthPrompt(const test::VtScreen& screen) {
    // All of it but the closing "»".
    const std::string_view plain = test::strengthPrompt.substr(0, test::strengthPrompt.size() - 1);
    return screen.TextAt(19, 1, static_cast<int>(plain.size())) == plain;
}

bool ShowsStarterPrompt(const test::VtScreen& screen) {
    return screen.TextAt(18, 1, 31) == "Who starts (0=EXIT,1=YOU,2=I) ?";
}

// The count must equal the length of the text, trailing blank included.
bool ShowsMovePrompt(const test::VtScreen& screen) {
    return screen.TextAt(18, 1, 39) == "Give me your move (number from 1 to 9) ";
}

bool ShowsBetweenGamesPrompt(const test::VtScreen& screen) {
    return screen.TextAt(23, 6, 68) ==
           "Press a key or 'C' for changing level or '0' for reinitialize points";
}

GameRecord PlayGame(PtySession& game, const PlayStyle& style, const OutputCounters& counterStart) {
    GameRecord record;
    test::Board board = test::emptyBoard;
    game.Send(style.playerStarts ? "1\r" : "2\r");
    if (!style.playerStarts) {
        // The move prompt follows the computer's first mark.
        const auto first = [&board](const test::VtScreen& s) {
            return ShowsMovePrompt(s) && test::Count(ReadBoard(s, board), 'o') == 1;
        };
        if (!game.WaitFor(first, style.patience)) {
            record.failure = "no first move of the computer";
            return record;
        }
        board = ReadBoard(game.Screen(), board);
    }
    // One pass is the player's move and, unless that ends the game, the computer's answer.
    for (;;) {
        if (!game.WaitFor(ShowsMovePrompt, style.patience)) {
            record.failure = "no move prompt";
            return record;
        }
        game.ReadFor(style.pause);
        const int square =
            style.tactics == Tactics::win ? test::ChooseSquare(board) : LosingMove(board);
        // Squares run from 1 to 9, so square 5 is index 4. The mark goes on the local board before
        // the screen confirms it; the wait below does that.
        board[static_cast<std::size_t>(square - 1)] = 'x';
        const Clock::time_point key = game.Send(std::to_string(square) + "\r");
        // A free square shows its own digit, so square 5 counts as taken once its cell no longer
        // holds '5', whatever glyph replaces it.
        const auto placed = game.WaitFor(
            [square](const test::VtScreen& s) {
                return s.GlyphAt(test::SquareRow(square), test::SquareColumn(square)) !=
                       static_cast<char32_t>(U'0' + square);
            },
            style.patience);
        if (!placed) {
            record.failure = "no x on square " + std::to_string(square);
            return record;
        }
        record.keyToMark.push_back(*placed - key);
        // The line is tested before the full board, because a ninth mark can also complete a line
        // and is then a win, not a draw.
        if (test::HasLine(board, 'x')) {
            const auto first = game.WaitFor(
                [](const test::VtScreen& s) { return s.GlyphAt(14, 4) == U'Y'; }, style.patience);
            const auto last = game.WaitFor(
                [](const test::VtScreen& s) { return s.GlyphAt(14, 41) == U'W'; }, style.patience);
            if (!first || !last) {
                record.failure = "no banner sweep after the player's line";
                return record;
            }
            record.bannerStart = *first;
            record.sweep = *last - *first;
            EndOfGame(record, game, style, counterStart, Outcome::playerWin);
            return record;
        }
        // The board is full here when the player started: the fifth x is the ninth mark, and no
        // answer will follow.
        if (test::Count(board, ' ') == 0) {
            EndOfGame(record, game, style, counterStart, Outcome::draw);
            return record;
        }
        // Counted while the board still lacks the answer: with two o's on it, the wait ends at the
        // third.
        const int computerMarks = test::Count(board, 'o');
        const auto answered = game.WaitFor(
            [computerMarks, &board](const test::VtScreen& s) {
                return test::Count(ReadBoard(s, board), 'o') == computerMarks + 1;
            },
            style.patience);
        if (!answered) {
            record.failure = "no answer of the computer";
            return record;
        }
        record.markToAnswer.push_back(*answered - *placed);
        record.answers.push_back(*answered);
        // The screen tells where the computer played; the next choice of square and the tests
        // below rely on it.
        board = ReadBoard(game.Screen(), board);
        if (test::HasLine(board, 'o')) {
            const auto banner = game.WaitFor(
                [](const test::VtScreen& s) { return s.GlyphAt(14, 4) == U'I'; }, style.patience);
            const auto win = game.WaitFor(
                [](const test::VtScreen& s) { return s.GlyphAt(14, 72) == U'W'; }, style.patience);
            if (!banner || !win) {
                record.failure = "no banner after the computer's line";
                return record;
            }
            record.bannerStart = *banner;
            record.answerToFirstWin = *win - *answered;
            EndOfGame(record, game, style, counterStart, Outcome::computerWin);
            return record;
        }
        // The counterpart for a game the computer started, where its fifth o fills the board.
        if (test::Count(board, ' ') == 0) {
            EndOfGame(record, game, style, counterStart, Outcome::draw);
            return record;
        }
    }
}

}  // namespace noughts::bench
