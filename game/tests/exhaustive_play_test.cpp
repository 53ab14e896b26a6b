// SPDX-License-Identifier: GPL-2.0-or-later

// Every game at strength 3: every move of the player against every square that the choosers
// may pick, played by the game's own rules: ComputerTurn takes the square from the chooser
// of the strength, and RecordPlayerMark and RecordComputerMark place the marks, fix the
// orientation and check the lines exactly as the turns do. Only the screen is left out. A
// game is one distinct sequence of moves from the empty board to its result; games that reach
// the same position by different orders, or that differ only by a random pick, count
// separately.

#include <bitset>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.hpp"
#include "console/headless/headless_platform.hpp"
#include "game/game_context.hpp"
#include "game/stage.hpp"
#include "game/turns.hpp"
#include "player/position_book.hpp"
#include "player/unbeatable_chooser.hpp"
#include "tests/support/board_digits.hpp"
#include "tests/support/scripted_picker.hpp"

namespace noughts {
namespace {

// Records the set that a chooser offers and answers its lowest square.
class ProbePicker final : public SquarePicker {
public:
    int Pick(const SquareSet& allowed) override {
        ++calls;
        offered = allowed;
        return test::LowestSquare(allowed);
    }
    int calls = 0;
    SquareSet offered{};
};

// Answers one chosen square of the set that the probe saw.
class FixedPicker final : public SquarePicker {
public:
    FixedPicker(int square, SquareSet expected) : square_(square), expected_(expected) {}
    int Pick(const SquareSet& allowed) override {
        EXPECT_EQ(allowed, expected_);
        return square_;
    }

private:
    int square_ = 0;
    SquareSet expected_{};
};

struct Tally {
    long games = 0;
    long playerWins = 0;
    long computerWins = 0;
    long draws = 0;
    long fallBacks = 0;  // games in which the book had no entry at some turn
};

class ExhaustivePlay : public ::testing::Test {
protected:
    void PlayAll(int starter) {
        starter_ = starter;
        const GameState state = test::MakeState("000000000", Strength::Unbeatable);
        GoOn(state, starter == 1 ? Stage::PlayerTurn : Stage::ComputerTurn);
    }

    // Goes on as the game does with the stage that followed a mark.
    void GoOn(const GameState& state, Stage next) {
        switch (next) {
            case Stage::PlayerTurn:
                PlayerMoves(state);
                return;
            case Stage::ComputerTurn:
                ComputerMoves(state);
                return;
            case Stage::ShowPlayerWin:
                EndGame(state, PlayerMark);
                return;
            case Stage::ShowComputerWin:
                EndGame(state, ComputerMark);
                return;
            case Stage::ShowDraw:
                EndGame(state, Empty);
                return;
            default:
                ADD_FAILURE() << "a mark led to stage " << static_cast<int>(next);
        }
    }

    void PlayerMoves(const GameState& state) {
        for (int square = 1; square <= 9; ++square) {
            if (state.board[square] != Empty) {
                continue;
            }
            GameState next = state;
            moves_.push_back(square);
            GoOn(next, RecordPlayerMark(next, square));
            moves_.pop_back();
        }
    }

    void ComputerMoves(const GameState& state) {
        if (state.level == Strength::Unbeatable) {
            std::string key = BoardKey(state);
            if (state.firstOffCentre != 0) {
                key = Canonicalise(state, key);
            }
            if (const std::optional<int> entry = FindBookEntry(key)) {
                foundEntries_.set(static_cast<std::size_t>(*entry));
            }
        }
        GameState probed = state;
        ProbePicker probe;
        Choose(probed, probe);
        ASSERT_LE(probe.calls, 1);
        if (probe.calls == 0) {
            ComputerPlays(state, probed);
            return;
        }
        for (int square = 1; square <= 9; ++square) {
            if (!probe.offered.test(static_cast<std::size_t>(square))) {
                continue;
            }
            GameState chosen = state;
            FixedPicker picker(square, probe.offered);
            Choose(chosen, picker);
            ASSERT_EQ(chosen.computerSquare, square);
            ComputerPlays(state, chosen);
        }
    }

    // The game's computer turn, which needs nothing of the console.
    void Choose(GameState& state, SquarePicker& picker) {
        GameContext context{console_, state, picker};
        ASSERT_EQ(ComputerTurn(context), Stage::PlaceComputerMark);
    }

    // `after` is the state once the computer's turn has run on `before`.
    void ComputerPlays(const GameState& before, GameState after) {
        const int square = after.computerSquare;
        if (after.board[square] != Empty) {
            ++occupiedPicks_;
            return;
        }
        const bool fromBook =
            before.level == Strength::Unbeatable && after.level == Strength::Unbeatable;
        moves_.push_back(square);
        const Stage next = RecordComputerMark(after);
        if (next == Stage::ShowComputerWin) {
            if (fromBook) {
                ++bookCompletedLines_;
            }
            if (after.levelRestorePending != 1) {
                ++computerWinsWithoutFallBack_;
            }
        }
        GoOn(after, next);
        moves_.pop_back();
    }

    void EndGame(const GameState& state, int winner) {
        Tally& tally = starter_ == 1 ? playerStarts_ : computerStarts_;
        const bool fellBack = state.levelRestorePending == 1;
        ++tally.games;
        tally.fallBacks += fellBack ? 1 : 0;
        if (starter_ == 2 && !fellBack) {
            ++computerGamesWithoutFallBack_;
        }
        if (winner == PlayerMark) {
            ++tally.playerWins;
            std::ostringstream game;
            for (const int move : moves_) {
                game << move;
            }
            playerWinGames_.push_back(game.str());
            const bool edgeOpening = starter_ == 1 && moves_[0] % 2 == 0;
            EXPECT_TRUE(fellBack && edgeOpening) << "player wins by " << game.str();
        } else if (winner == ComputerMark) {
            ++tally.computerWins;
        } else {
            ++tally.draws;
        }
    }

    HeadlessPlatform platform_;
    Console console_{platform_};
    int starter_ = 0;
    std::vector<int> moves_{};
    Tally playerStarts_{};
    Tally computerStarts_{};
    long occupiedPicks_ = 0;
    long bookCompletedLines_ = 0;
    long computerWinsWithoutFallBack_ = 0;
    long computerGamesWithoutFallBack_ = 0;
    std::vector<std::string> playerWinGames_{};
    std::bitset<positionBookSize + 1> foundEntries_{};
};

std::string Describe(const Tally& t) {
    std::ostringstream out;
    out << t.games << " games: " << t.playerWins << " player wins, " << t.computerWins
        << " computer wins, " << t.draws << " draws, " << t.fallBacks << " with a fall-back";
    return out.str();
}

TEST_F(ExhaustivePlay, StrengthThreeIsSoundAndLosesOnlyTwelveGames) {
    PlayAll(1);
    PlayAll(2);
    RecordProperty("player_starts", Describe(playerStarts_));
    RecordProperty("computer_starts", Describe(computerStarts_));

    EXPECT_EQ(occupiedPicks_, 0);
    EXPECT_EQ(bookCompletedLines_, 0);
    EXPECT_EQ(computerWinsWithoutFallBack_, 0);
    EXPECT_EQ(computerGamesWithoutFallBack_, 0);

    std::ostringstream wins;
    for (const std::string& game : playerWinGames_) {
        wins << ' ' << game;
    }
    EXPECT_EQ(playerStarts_.playerWins + computerStarts_.playerWins, 12) << wins.str();
    EXPECT_EQ(computerStarts_.playerWins, 0) << wins.str();

    // The whole tree, so that a changed entry that keeps every property above still shows.
    // Every game falls back: the book has no board with four x and three o or four of each,
    // so no game reaches its last computer move in the book.
    EXPECT_EQ(Describe(playerStarts_),
              "6100 games: 12 player wins, 2416 computer wins, 3672 draws, 6100 with a fall-back");
    EXPECT_EQ(Describe(computerStarts_),
              "7128 games: 0 player wins, 4576 computer wins, 2552 draws, 7128 with a fall-back");

    // Entries never found: the one-mark boards off squares 1 and 2, the boards no game
    // reaches, and the second copy of a duplicate.
    std::bitset<positionBookSize + 1> neverFound;
    for (const int n : {4, 5, 7, 8, 9, 10, 29, 30, 31, 32, 33, 34, 112, 140, 150, 161}) {
        neverFound.set(static_cast<std::size_t>(n));
    }
    for (int n = 1; n <= static_cast<int>(positionBookSize); ++n) {
        EXPECT_NE(foundEntries_.test(static_cast<std::size_t>(n)),
                  neverFound.test(static_cast<std::size_t>(n)))
            << "entry " << n;
    }
}

}  // namespace
}  // namespace noughts
