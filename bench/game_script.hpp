// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>
#include <vector>

#include "bench/board_view.hpp"
#include "bench/pty_session.hpp"

namespace noughts::bench {

// The screens the game waits on, recognised by their prompt texts.
bool ShowsStrengthPrompt(const VtScreen& screen);
bool ShowsStarterPrompt(const VtScreen& screen);
bool ShowsMovePrompt(const VtScreen& screen);
bool ShowsBetweenGamesPrompt(const VtScreen& screen);

enum class Outcome { playerWin, computerWin, draw, failed };

enum class Tactics { win, lose };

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
    // Output from the key that led to this game's screen to the between-games prompt.
    OutputCounters output;
    std::string failure;
};

// Plays one game from the who-starts prompt, which must be on the screen, to the
// between-games prompt. `counterStart` holds the counters as they were when the key that
// brought up the game screen was sent.
GameRecord PlayGame(PtySession& game, Tactics tactics, bool playerStarts,
                    const OutputCounters& counterStart);

}  // namespace noughts::bench
