// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "bench/board_view.hpp"
#include "bench/pty_session.hpp"

namespace noughts::bench {

// The screens the game waits on, recognised by their prompt texts.
bool ShowsStrengthPrompt(const test::VtScreen& screen);
bool ShowsStarterPrompt(const test::VtScreen& screen);
bool ShowsMovePrompt(const test::VtScreen& screen);
bool ShowsBetweenGamesPrompt(const test::VtScreen& screen);

enum class Outcome { playerWin, computerWin, draw, failed };

enum class Tactics { win, lose };

// How the player plays a game.
struct PlayStyle {
    Tactics tactics = Tactics::win;
    bool playerStarts = true;
    // What the player waits before each move. The default outlasts the computer's tones
    // (about 31 ms after its `o`), so that every measured move starts from a silent speaker.
    std::chrono::milliseconds pause{80};
    // How long each awaited screen may take to come.
    std::chrono::milliseconds patience{3000};
};

// What one game showed, with the moments the measurements need.
struct GameRecord {
    Outcome outcome = Outcome::failed;
    // From the player's `x` appearing to the computer's `o` appearing, for every computer
    // move that answered one of the player's.
    std::vector<Clock::duration> markToAnswer;
    // From the Enter of each move to its `x`.
    std::vector<Clock::duration> keyToMark;
    // Player's win: from the first banner write at row 14, column 3 to the last one at
    // column 41.
    std::optional<Clock::duration> sweep;
    // Computer's win: from its winning `o` to the first "WIN" write at row 14, column 72.
    std::optional<Clock::duration> answerToFirstWin;
    // When each of the computer's marks that answered one of the player's appeared.
    std::vector<Clock::time_point> answers;
    // A win: when its banner's first write ("■YOU" or "■I" from column 3) was read.
    std::optional<Clock::time_point> bannerStart;
    // Output from the key that led to this game's screen to the between-games prompt.
    OutputCounters output;
    std::string failure;
};

// Plays one game from the who-starts prompt, which must be on the screen, to the
// between-games prompt. `counterStart` holds the counters as they were when the key that
// brought up the game screen was sent.
GameRecord PlayGame(PtySession& game, const PlayStyle& style, const OutputCounters& counterStart);

}  // namespace noughts::bench
