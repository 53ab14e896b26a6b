// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <optional>
#include <string>

#include "game/colours.hpp"
#include "tests/e2e/game_pane.hpp"
#include "tests/support/board_play.hpp"

namespace noughts::e2e {

// The PC colour numbers of the game's screens, by the names the game gives them.
namespace pc = colour;

// The strength prompt as the pane shows it.
extern const std::string levelPrompt;
inline constexpr std::string_view starterPrompt = "Who starts (0=EXIT,1=YOU,2=I) ? ";
inline constexpr std::string_view movePrompt = "Give me your move (number from 1 to 9) \u00BB";
inline constexpr std::string_view betweenGamesPrompt =
    "Press a key or 'C' for changing level or '0' for reinitialize points";

using test::SquareColumn;
using test::SquareRow;

// The title screen with the strength prompt waiting for its answer, every row exact.
void ExpectTitleScreen(const GameScreen& screen);
bool ShowsStrengthPrompt(const GameScreen& screen);

// The game screen's fixed parts: both score boxes showing the given number texts (as the
// console writes them, " 0 " or " 1.5 "), the grid's walls and the empty rows around it.
void ExpectGameScreenFrame(const GameScreen& screen, const std::string& yourPoints,
                           const std::string& myPoints);
bool ShowsStarterPrompt(const GameScreen& screen);
bool ShowsMovePrompt(const GameScreen& screen);
bool ShowsBetweenGamesPrompt(const GameScreen& screen);

// What each square shows: 'x', 'o', or its label digit; '?' for anything else.
using Board = std::array<char, 9>;
Board ReadBoard(const GameScreen& screen);
using test::Count;
// The line that the game makes blink for `mark`: the last complete one in the order rows,
// columns, diagonals.
std::optional<std::array<int, 3>> WinningLine(const Board& board, char mark);

enum class Result { playerWin, computerWin, draw };

// From the title: strength 1 and the player first, up to the game's first move prompt.
// Returns whether every prompt came.
bool ReachFirstMovePrompt(GamePane& pane);
// From the title, as ReachFirstMovePrompt, to the move prompt with the answer "5" typed but
// not entered.
bool ReachTypedMove(GamePane& pane);
// From the title to "Impossible move. Press a key" after "5" was entered twice: the game waits
// for a key with the cursor hidden.
bool ReachKeyWait(GamePane& pane);

// Plays one game at the who-starts prompt to its end, starting side `starter` ('1' or '2'),
// the player always taking the lowest empty square and checking the board after every mark:
// labels of the empty squares and marks in their colours. Returns once the result display
// has finished and the between-games prompt is shown, with the result and the final board.
struct PlayedGame {
    Result result = Result::draw;
    Board board{};
    // Set when the game was left in the middle of its win animation (see below).
    bool inWinAnimation = false;
};
// With `stopInWinAnimation`, a win gives back as soon as the banner has started to move.
std::optional<PlayedGame> PlayGame(GamePane& pane, char starter, bool stopInWinAnimation = false);
// The same from a player's turn in the middle of a game; `computerLead` is 1 when the
// computer started.
std::optional<PlayedGame> ContinueGame(GamePane& pane, int computerLead,
                                       bool stopInWinAnimation = false);
// A win banner on row 14 that has started and not yet reached its end.
bool WinAnimationRunning(const GameScreen& screen);
// Strength 1, then games (any key between them) until one is won; gives back in the middle of
// its win animation.
std::optional<PlayedGame> PlayUntilWinAnimation(GamePane& pane);

// Checks the result display of a finished game: the blinking line or marks, the banner,
// the between-games prompt.
void ExpectResultDisplay(GamePane& pane, const PlayedGame& game);

// From a move whose answer is typed but for its Enter: Enter, the game played on to its result
// by the player who plays to win, the result checked, and Esc between games, which must end the
// program with status 0 and leave the terminal as it was.
void FinishTheGameAndLeave(GamePane& pane);

}  // namespace noughts::e2e
