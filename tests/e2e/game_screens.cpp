// SPDX-License-Identifier: GPL-2.0-or-later

#include "tests/e2e/game_screens.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/strength_prompt.hpp"

namespace noughts::e2e {

// The game's code page 437 text, whose last character, the "»" (175), the terminal shows as
// U+00BB.
const std::string levelPrompt = [] {
    // The swap below works on bytes: it drops one code page 437 byte and appends the glyph's UTF-8
    // form. Should the prompt ever end in another character, the build stops here instead of the
    // wrong character being cut off.
    static_assert(test::strengthPrompt.back() == '\xAF');
    std::string shown(test::strengthPrompt);
    shown.pop_back();
    return shown + std::string(glyph::guillemet);
}();

namespace {

// Blink is set to false rather than left unset, so text checked with these looks must also be
// steady.
constexpr Looks onBrown(int foreground) {
    return Looks{foreground, pc::brown, false};
}
// Only the background counts for a blank cell, so the glyph colour and the blink are left
// unchecked.
constexpr Looks blankBrown{std::nullopt, pc::brown, std::nullopt};

// Rows that the pane does not show are skipped, because their cells read as unreported and could
// not match the brown background. On a pane of 24 rows this lets callers still list row 25.
void ExpectBlankRows(const GameScreen& screen, std::initializer_list<int> rows) {
    for (const int row : rows) {
        if (row > screen.ShownRows()) {
            continue;
        }
        EXPECT_TRUE(RowReads(screen, row, "", blankBrown));
    }
}

// Builds the middle row of a score box, 22 glyphs wide like its top and bottom. Padding counts
// glyphs and not bytes, since the box edge takes several bytes in UTF-8. With "3" points the
// label's 15 glyphs, the digit and two blanks make 18; three more blanks fill up to 21, and the
// right edge is the 22nd.
std::string ScoreRow(std::string_view label, const std::string& points) {
    std::vector<std::string> glyphs = SplitGlyphs(std::string(label) + points + "  ");
    glyphs.resize(21, " ");
    std::string row;
    for (const auto& g : glyphs) {
        row += g;
    }
    return row + std::string(glyph::vertical);
}

}  // namespace

void ExpectTitleScreen(const GameScreen& screen) {
    const Looks title = onBrown(pc::lightGreen);
    EXPECT_TRUE(RowReads(screen, 1, "       noughts presents:", title));
    EXPECT_TRUE(
        RowReads(screen, 3, "           D    W    E    X       vestridane         (1990)", title));
    EXPECT_TRUE(RowReads(screen, 5, "Made by the noughts team", title));
    // These rows change colour midway, so RowReads with its single look does not fit. The three
    // pieces cover columns 1 to 21, 22 to 35 and 36 to 80, which leaves no cell unchecked.
    for (const int row : {8, 10, 12}) {
        EXPECT_TRUE(ShowsAt(screen, row, 1, "            x   x   x", onBrown(pc::lightCyan)));
        EXPECT_TRUE(ShowsAt(screen, row, 22, "     o   o   o", onBrown(pc::yellow)));
        EXPECT_TRUE(ShowsAt(screen, row, 36, std::string(45, ' '), blankBrown));
    }
    EXPECT_TRUE(RowReads(screen, 15,
                         "   Type the number of a square, 1 to 9, then Enter. Three in a row wins!",
                         title));
    EXPECT_TRUE(RowReads(
        screen, 16, "   Between games: C new level, 0 new score, Esc quits, other: replay", title));
    EXPECT_TRUE(RowReads(screen, 19, levelPrompt, title));
    // Together with the nine rows of text above, this list accounts for all 25 rows. A row that
    // gains text has to leave the list.
    ExpectBlankRows(screen, {2, 4, 6, 7, 9, 11, 13, 14, 17, 18, 20, 21, 22, 23, 24, 25});
    EXPECT_EQ(screen.Cursor(), (std::pair{19, 46})) << screen.Dump();
}

// The 46 cells compared include the blank under the cursor, so the prompt matches only while
// nothing has been typed there. A hidden cursor gives an empty optional, which never equals the
// pair.
bool ShowsStrengthPrompt(const GameScreen& screen) {
    return screen.Text(19, 1, 46) == levelPrompt + " " && screen.Cursor() == std::pair{19, 46};
}

// Checks only what stays the same through a game: the score boxes, the grid and the blank areas.
// The marks, the result text on row 14 and the prompts below are left to other checks, so this can
// run at different stages of a game.
void ExpectGameScreenFrame(const GameScreen& screen, const std::string& yourPoints,
                           const std::string& myPoints) {
    const std::string top =
        std::string(glyph::topLeft) + Repeat(glyph::horizontal, 20) + std::string(glyph::topRight);
    const std::string bottom = std::string(glyph::bottomLeft) + Repeat(glyph::horizontal, 20) +
                               std::string(glyph::bottomRight);
    const Looks box = onBrown(pc::white);
    // Each box is 22 cells wide, so they span columns 1 to 22 and 58 to 79. The 35 blanks from
    // column 23 and the single one at column 80 complete the rows.
    for (const int column : {1, 58}) {
        EXPECT_TRUE(ShowsAt(screen, 1, column, top, box));
        EXPECT_TRUE(ShowsAt(screen, 3, column, bottom, box));
    }
    const std::string vertical(glyph::vertical);
    EXPECT_TRUE(ShowsAt(screen, 2, 1, ScoreRow(vertical + " Your points: ", yourPoints), box));
    EXPECT_TRUE(ShowsAt(screen, 2, 58, ScoreRow(vertical + " My points  : ", myPoints), box));
    for (const int row : {1, 2, 3}) {
        EXPECT_TRUE(ShowsAt(screen, row, 23, std::string(35, ' '), blankBrown));
        EXPECT_TRUE(ShowsAt(screen, row, 80, " ", blankBrown));
    }
    const Looks grid = onBrown(pc::lightGreen);
    // The divider is 11 glyphs long and starts at column 35 after 34 blanks, which puts its
    // crosses at columns 38 and 42, in line with the vertical strokes.
    const std::string divider = Repeat(glyph::horizontal, 3) + std::string(glyph::cross) +
                                Repeat(glyph::horizontal, 3) + std::string(glyph::cross) +
                                Repeat(glyph::horizontal, 3);
    for (const int row : {6, 8, 10}) {
        EXPECT_TRUE(ShowsAt(screen, row, 1, std::string(34, ' '), blankBrown));
        EXPECT_TRUE(ShowsAt(screen, row, 38, glyph::vertical, grid));
        EXPECT_TRUE(ShowsAt(screen, row, 42, glyph::vertical, grid));
        EXPECT_TRUE(ShowsAt(screen, row, 46, std::string(35, ' '), blankBrown));
        // Columns 36, 40 and 44 are left out on purpose: they lie in the middle of the squares,
        // where the digit or mark depends on the game.
        for (const int column : {35, 37, 39, 41, 43, 45}) {
            EXPECT_TRUE(ShowsAt(screen, row, column, " ", blankBrown));
        }
    }
    for (const int row : {7, 9}) {
        EXPECT_TRUE(RowReads(screen, row, std::string(34, ' ') + divider, grid));
    }
    ExpectBlankRows(screen, {4, 5, 11, 12, 13});
}

bool ShowsStarterPrompt(const GameScreen& screen) {
    return screen.Text(18, 1, 32) == starterPrompt && screen.Cursor() == std::pair{18, 33};
}

// The cursor must stand right behind the 40 cells of the prompt, at column 41, where
// ReachTypedMove later looks for the typed digit.
bool ShowsMovePrompt(const GameScreen& screen) {
    return screen.Text(18, 1, 40) == movePrompt && screen.Cursor() == std::pair{18, 41};
}

// No cursor position is asked for here, since the cursor is hidden at this prompt, as
// ExpectResultDisplay checks.
bool ShowsBetweenGamesPrompt(const GameScreen& screen) {
    return screen.Text(23, 6, 68) == betweenGamesPrompt;
}

Board ReadBoard(const GameScreen& screen) {
    Board board{};
    for (int square = 1; square <= 9; ++square) {
        const std::string shown = screen.Text(SquareRow(square), SquareColumn(square), 1);
        // A glyph of more than one byte, or an empty text, becomes '?'. A mark in the blank phase
        // of its blink comes back as a space, so one reading of the board may lack marks that are
        // there.
        board[static_cast<std::size_t>(square - 1)] = shown.size() == 1 ? shown[0] : '?';
    }
    return board;
}

// Squares in test::lines count from 1 and board indices from 0. When one mark fills two lines, the
// later one in test::lines is returned, and ExpectResultDisplay then expects only that line to
// blink.
std::optional<std::array<int, 3>> WinningLine(const Board& board, char mark) {
    std::optional<std::array<int, 3>> found;
    for (const auto& line : test::lines) {
        bool complete = true;
        for (const int square : line) {
            complete = complete && board[static_cast<std::size_t>(square - 1)] == mark;
        }
        if (complete) {
            found = line;
        }
    }
    return found;
}

namespace {

bool Over(const Board& board) {
    return WinningLine(board, 'x') || WinningLine(board, 'o') ||
           Count(board, 'x') + Count(board, 'o') == 9;
}

void ExpectBoardShown(const GameScreen& screen, const Board& board) {
    for (int square = 1; square <= 9; ++square) {
        const char shown = board[static_cast<std::size_t>(square - 1)];
        const int colour = shown == 'x'   ? pc::lightCyan
                           : shown == 'o' ? pc::yellow
                                          : pc::lightGreen;
        // A free square must hold its own digit, so a blank or a '?' in the board fails here
        // instead of being compared with itself on the screen.
        if (shown != 'x' && shown != 'o') {
            EXPECT_EQ(shown, static_cast<char>('0' + square)) << "square " << square;
        }
        EXPECT_TRUE(ShowsAt(screen, SquareRow(square), SquareColumn(square), std::string(1, shown),
                            onBrown(colour)));
    }
}

}  // namespace

std::optional<PlayedGame> PlayGame(GamePane& pane, char starter, bool stopInWinAnimation) {
    if (!pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt")) {
        return std::nullopt;
    }
    pane.Answer(std::string(1, starter));
    // When the computer starts, it has one mark more than the player at each of the player's
    // turns, hence the lead of 1 for '2'.
    return ContinueGame(pane, starter == '2' ? 1 : 0, stopInWinAnimation);
}

// Plays on from the current position until the game ends, so it also serves a game already under
// way: marks on the screen are picked up from the first capture. The lead is how many more marks
// the computer has than the player when the player is to move. An empty result means that a wait
// failed.
std::optional<PlayedGame> ContinueGame(GamePane& pane, int computerLead, bool stopInWinAnimation) {
    // The marks seen so far: a blinking mark of the result is blank half of the time.
    Board known{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // Marks are only ever added, never taken back. If a winning x on square 2 is blank in this
    // capture but was seen before, the board keeps it, and the line still counts as complete.
    const auto merge = [&](const GameScreen& s) {
        const Board shown = ReadBoard(s);
        for (std::size_t i = 0; i < known.size(); ++i) {
            if (shown[i] == 'x' || shown[i] == 'o') {
                known[i] = shown[i];
            }
        }
        return known;
    };
    for (;;) {
        const auto turn = pane.WaitFor(
            [&](const GameScreen& s) {
                // Merging inside the condition collects marks from every capture examined,
                // including those that do not end the wait.
                const Board b = merge(s);
                if (stopInWinAnimation && WinAnimationRunning(s)) {
                    return true;
                }
                // The prompt alone is not enough: the counts show that the computer has replied.
                // With a lead of 0, after the player's first move there is one x and no o, so the
                // wait goes on until the first o appears.
                return Over(b) ||
                       (Count(b, 'o') == Count(b, 'x') + computerLead && ShowsMovePrompt(s));
            },
            "the player's turn or the end of the game");
        if (!turn) {
            return std::nullopt;
        }
        if (stopInWinAnimation && WinAnimationRunning(*turn)) {
            PlayedGame game;
            game.board = known;
            // Only a won game has the animation, so without a line of x the winner is the
            // computer.
            game.result = WinningLine(known, 'x') ? Result::playerWin : Result::computerWin;
            game.inWinAnimation = true;
            return game;
        }
        if (Over(known)) {
            break;
        }
        ExpectBoardShown(*turn, known);
        EXPECT_TRUE(RowReads(*turn, 14, "", blankBrown));
        int square = 1;
        // Takes the lowest free square. The search stays within the board because a full one has
        // already left the loop through Over, and each square without a mark still holds its
        // starting digit.
        while (known[static_cast<std::size_t>(square - 1)] != static_cast<char>('0' + square)) {
            ++square;
        }
        pane.Answer(std::string(1, static_cast<char>('0' + square)));
        // Without this wait the next round could capture the screen from before the move, find the
        // counts still level with the prompt, and answer a second time.
        if (!pane.WaitForTextAt(SquareRow(square), SquareColumn(square), "x")) {
            return std::nullopt;
        }
    }
    const auto end = pane.WaitFor(ShowsBetweenGamesPrompt, "the between-games prompt");
    if (!end) {
        return std::nullopt;
    }
    PlayedGame game;
    // The last capture is merged as well, but the result rests on the collected marks, since by
    // now some of them may be in their blank phase.
    game.board = merge(*end);
    game.result = WinningLine(game.board, 'x')   ? Result::playerWin
                  : WinningLine(game.board, 'o') ? Result::computerWin
                                                 : Result::draw;
    return game;
}

// Before the animation and in a draw column 3 of row 14 is blank, so the first test fails; once
// "WIN" is complete the second one does.
bool WinAnimationRunning(const GameScreen& screen) {
    // The left text starts at column 3 and leaves its square behind at every step; the
    // right text's last write puts "WIN" at column 41.
    return screen.Text(14, 3, 1) == glyph::blackSquare && screen.Text(14, 41, 3) != "WIN";
}

std::optional<PlayedGame> PlayUntilWinAnimation(GamePane& pane) {
    if (!pane.WaitFor(ShowsStrengthPrompt, "the strength prompt")) {
        return std::nullopt;
    }
    pane.Answer("1");
    // A draw has no animation: play on. Weak play ends in a win nearly every time.
    for (int game = 0; game < 20; ++game) {
        // The player starts each game. A failed wait and a running animation are both handed
        // straight back, so the caller must test the optional before using it.
        auto played = PlayGame(pane, '1', true);
        if (!played || played->inWinAnimation) {
            return played;
        }
        // Space is none of the keys with a meaning of their own between games, so it starts a
        // replay, which leads back to the who-starts prompt that PlayGame waits for.
        pane.Press({"Space"});
    }
    ADD_FAILURE() << "twenty draws in a row";
    return std::nullopt;
}

// The game must already stand at the between-games prompt, with its animation finished, because
// the last capture of the blink sampling is also used to check the final banner and the prompt.
void ExpectResultDisplay(GamePane& pane, const PlayedGame& game) {
    const Board& board = game.board;
    const auto xLine = WinningLine(board, 'x');
    const auto oLine = WinningLine(board, 'o');
    std::array<bool, 9> blinks{};
    for (int square = 1; square <= 9; ++square) {
        const char mark = board[static_cast<std::size_t>(square - 1)];
        // A free square falls to the computer's line too, which is harmless: that line holds only
        // squares marked o, so a free one never matches.
        const auto& line = mark == 'x' ? xLine : oLine;
        // In a draw all nine marks blink; after a win just the three of the winning line do.
        bool b = game.result == Result::draw;
        if (line) {
            for (const int s : *line) {
                b = b || s == square;
            }
        }
        blinks[static_cast<std::size_t>(square - 1)] = b;
    }
    // The terminal shows blinking as the glyph coming and going: sample the screen until
    // every blinking mark has been seen in both phases; the steady marks never go.
    std::array<bool, 9> seenShown{};
    std::array<bool, 9> seenHidden{};
    const auto bothPhasesSeen = [&] {
        for (std::size_t i = 0; i < 9; ++i) {
            if (blinks[i] && !(seenShown[i] && seenHidden[i])) {
                return false;
            }
        }
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::optional<GameScreen> last;
    while (!bothPhasesSeen() && std::chrono::steady_clock::now() < deadline) {
        last.emplace(pane.Screen());
        if (last->Pane().Height() == 0) {
            ADD_FAILURE() << "tmux gave no capture: " << pane.Tmux().Format("#{pane_dead}");
            return;
        }
        for (int square = 1; square <= 9; ++square) {
            const auto i = static_cast<std::size_t>(square - 1);
            const char mark = board[i];
            const int colour = mark == 'x'   ? pc::lightCyan
                               : mark == 'o' ? pc::yellow
                                             : pc::lightGreen;
            const std::string text(1, mark);
            // Blink is left unset because it is judged from the changing glyph. The colours are
            // demanded in both phases, so a hidden mark must still keep its own.
            const Looks looks{colour, pc::brown, std::nullopt};
            const int row = SquareRow(square);
            const int column = SquareColumn(square);
            if (ShowsAt(*last, row, column, text, looks)) {
                seenShown[i] = true;
            } else if (blinks[i] && ShowsAt(*last, row, column, " ", looks)) {
                seenHidden[i] = true;
            } else {
                ADD_FAILURE() << "square " << square << " should show " << text
                              << (blinks[i] ? " blinking" : " steadily") << ":\n"
                              << ShowsAt(*last, row, column, text, looks).message();
                return;
            }
        }
        // The next look once the pane has changed: each blink is a change.
        if (!pane.Tmux().WaitForChange(deadline)) {
            break;
        }
    }
    EXPECT_TRUE(bothPhasesSeen()) << "a mark of the result does not blink";
    // No capture exists if the loop never ran, so there is nothing to check further.
    if (!last) {
        return;
    }
    const GameScreen& screen = *last;
    const std::string squares = Repeat(glyph::blackSquare, 32);
    switch (game.result) {
        case Result::playerWin: {
            // The banner fills columns 3 to 75: 32 squares to column 34, "YOU" to 37, three
            // blanks, "WIN" from 41 to 43 and 32 exclamation marks. For the computer, "I" takes
            // column 35 alone, which leaves five blanks before "WIN".
            const Looks banner{pc::red, pc::green, false};
            EXPECT_TRUE(ShowsAt(screen, 14, 3, squares + "YOU", banner));
            EXPECT_TRUE(ShowsAt(screen, 14, 41, "WIN" + std::string(32, '!'), banner));
            EXPECT_TRUE(ShowsAt(screen, 14, 38, "   ", blankBrown));
            break;
        }
        case Result::computerWin: {
            const Looks banner{pc::green, pc::red, false};
            EXPECT_TRUE(ShowsAt(screen, 14, 3, squares + "I", banner));
            EXPECT_TRUE(ShowsAt(screen, 14, 41, "WIN" + squares, banner));
            EXPECT_TRUE(ShowsAt(screen, 14, 36, "     ", blankBrown));
            break;
        }
        case Result::draw:
            EXPECT_TRUE(ShowsAt(screen, 14, 36, "D R A W !", Looks{pc::lightRed, pc::red, false}));
            EXPECT_TRUE(ShowsAt(screen, 14, 1, std::string(35, ' '), blankBrown));
            EXPECT_TRUE(ShowsAt(screen, 14, 45, std::string(36, ' '), blankBrown));
            break;
    }
    // The draw case has already covered the whole row, margins included.
    if (game.result != Result::draw) {
        EXPECT_TRUE(ShowsAt(screen, 14, 1, "  ", blankBrown));
        EXPECT_TRUE(ShowsAt(screen, 14, 76, "     ", blankBrown));
    }
    EXPECT_TRUE(ShowsAt(screen, 23, 6, betweenGamesPrompt, Looks{pc::magenta, pc::green, false}));
    EXPECT_EQ(screen.Cursor(), std::nullopt) << "the cursor shows only during an entry";
}

bool ReachFirstMovePrompt(GamePane& pane) {
    if (!pane.WaitFor(ShowsStrengthPrompt, "the strength prompt")) {
        return false;
    }
    pane.Answer("1");
    if (!pane.WaitFor(ShowsStarterPrompt, "the who-starts prompt")) {
        return false;
    }
    pane.Answer("1");
    return pane.WaitFor(ShowsMovePrompt, "the move prompt").has_value();
}

// The move prompt with the answer "5" typed but not entered.
bool ReachTypedMove(GamePane& pane) {
    if (!ReachFirstMovePrompt(pane)) {
        return false;
    }
    pane.Type("5");
    return pane.WaitForTextAt(18, 41, "5").has_value();
}

// "Impossible move. Press a key": the game waits for a key with the cursor hidden.
bool ReachKeyWait(GamePane& pane) {
    if (!ReachFirstMovePrompt(pane)) {
        return false;
    }
    pane.Answer("5");
    // The second "5" must not be sent before the computer has replied and the prompt is back; only
    // then is it an answer to a new turn, on a square that is already taken.
    const auto answered = pane.WaitFor(
        [](const GameScreen& s) {
            const Board board = ReadBoard(s);
            return board[4] == 'x' && Count(board, 'o') == 1 && ShowsMovePrompt(s);
        },
        "the computer's answer to 5");
    if (!answered) {
        return false;
    }
    pane.Answer("5");
    return pane
        .WaitFor([](const GameScreen& s) { return s.Pane().Contains("Impossible move"); },
                 "the impossible move's message")
        .has_value();
}

// Continues from ReachTypedMove or ReachKeyWait: Enter either enters the typed move or serves as
// the awaited key. The lead of 0 holds only for games that the player started, as both of those
// do.
void FinishTheGameAndLeave(GamePane& pane) {
    pane.Press({"Enter"});
    const auto game = ContinueGame(pane, 0);
    ASSERT_TRUE(game);
    ExpectResultDisplay(pane, *game);
    pane.Press({"Escape"});
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

}  // namespace noughts::e2e
