// SPDX-License-Identifier: GPL-2.0-or-later

#include <string>

#include <gtest/gtest.h>

#include "model/first_off_centre.hpp"
#include "player/choosers.hpp"
#include "player/position_book.hpp"
#include "player/strength_table.hpp"
#include "player/unbeatable_chooser.hpp"
#include "tests/support/board_digits.hpp"
#include "tests/support/scripted_picker.hpp"

namespace noughts {
namespace {

using test::MakeState;
using test::ScriptedPicker;
using test::Squares;

// A game at strength 3 from the empty board, the chooser picked by the strength at every
// computer move and the orientation fixed by the player's marks as the game does.
class UnbeatableGame : public ::testing::Test {
protected:
    // The mark goes on the board before the square is recorded. Computer makes no such call,
    // because ChooseUnbeatable records its own square.
    void Player(int square) {
        state.board[square] = PlayerMark;
        ++state.moveCount;
        RecordFirstOffCentre(state, square);
    }

    // The computer's move with `pick` as the picker's answer; returns the squares offered, or
    // an empty set when the move was decided without a pick.
    SquareSet Computer(int pick, int expectedSquare = 0) {
        ScriptedPicker picker({pick}, ScriptedPicker::Unqueued::fail);
        // The row is looked up from state.level on each call, so once a book miss has lowered the
        // level, a further move goes to Medium without any change here.
        const int square = RowOf(state.level).choose(state, picker);
        // No square is numbered 0, so 0 can stand for the pick itself. A move decided by rule
        // names its square instead, as in Computer(0, 9).
        EXPECT_EQ(square, expectedSquare == 0 ? pick : expectedSquare);
        EXPECT_EQ(state.board[square], Empty);
        state.board[square] = ComputerMark;
        ++state.moveCount;
        EXPECT_LE(picker.offered.size(), 1u);
        return picker.offered.empty() ? SquareSet{} : picker.offered[0];
    }

    GameState state = MakeState("000000000", Strength::Unbeatable);
};

TEST_F(UnbeatableGame, WorkedExampleOpeningOnThree) {
    Player(3);
    EXPECT_EQ(state.firstOffCentre, 3);
    EXPECT_EQ(Canonicalise(state, "001000000"), "100000000");
    EXPECT_EQ(Computer(5), Squares({5}));  // entry 2
    Player(8);
    // The real board is 001020010. The turn takes the x on 3 to 1 and the x on 8 to 6, while the
    // centre stays.
    EXPECT_EQ(Canonicalise(state, BoardKey(state)), "100021000");
    EXPECT_EQ(FindBookEntry("100021000"), 35);
    // These are real squares, since the mask is turned back before the picker sees it.
    EXPECT_EQ(Computer(7), Squares({4, 6, 7, 9}));
    EXPECT_EQ(state.level, Strength::Unbeatable);
    EXPECT_EQ(state.firstOffCentre, 3);
}

TEST_F(UnbeatableGame, CentreOpeningTakesACornerWhichFixesTheOrientation) {
    Player(5);
    EXPECT_EQ(state.firstOffCentre, 0);
    // The orientation is still open here, so the key 000010000 is looked up as it stands, and the
    // chooser then records the corner.
    EXPECT_EQ(Computer(9), Squares({1, 3, 7, 9}));  // entry 6
    EXPECT_EQ(state.firstOffCentre, 9);
    Player(1);
    EXPECT_EQ(state.firstOffCentre, 9);
    // The real board is 100010002. Read from square 9 first, the o lands on 1 and the x on 1 lands
    // on 9.
    EXPECT_EQ(Canonicalise(state, BoardKey(state)), "200010001");  // entry 60
    EXPECT_EQ(Computer(3), Squares({3, 7}));
}

TEST_F(UnbeatableGame, EdgeOpeningOnFourIsTurned) {
    Player(4);
    EXPECT_EQ(Canonicalise(state, BoardKey(state)), "010000000");  // entry 3
    EXPECT_EQ(Computer(6), Squares({1, 5, 6, 7}));
}

TEST_F(UnbeatableGame, ComputerOpensAnywhereAndTheCentreLeavesTheOrientationOpen) {
    EXPECT_EQ(Computer(5), Squares({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(state.firstOffCentre, 0);
    Player(8);
    EXPECT_EQ(state.firstOffCentre, 8);
}

TEST_F(UnbeatableGame, DuplicateBoardIsFoundAsItsFirstEntry) {
    EXPECT_EQ(Computer(2), Squares({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(state.firstOffCentre, 2);
    Player(1);
    Computer(9);
    Player(5);
    // The board 120010002 is looked up unturned. The entry found decides the mask: square 8 is
    // empty too, yet it is not offered.
    EXPECT_EQ(FindBookEntry(BoardKey(state)), 89);
    EXPECT_EQ(Computer(4), Squares({3, 4, 6, 7}));
}

TEST_F(UnbeatableGame, BookMissFallsBackToMediumForTheRestOfTheGame) {
    Computer(1);
    Player(2);
    EXPECT_EQ(Computer(4), Squares({4, 5, 7}));  // entry 11
    Player(7);
    EXPECT_EQ(Computer(5), Squares({5}));  // entry 61
    // With o on 1, 4 and 5, this x closes 4-5-6 and the one on 7 closes 1-4-7, which leaves 9 as
    // the only winning square.
    Player(6);
    EXPECT_EQ(FindBookEntry(BoardKey(state)), std::nullopt);
    EXPECT_EQ(Computer(0, 9), SquareSet{});  // Medium completes the diagonal 1-5-9
    EXPECT_EQ(state.level, Strength::Medium);
    EXPECT_EQ(state.levelRestorePending, 1);
    for (const int square : {1, 5, 9}) {
        EXPECT_EQ(state.board[square], ComputerMark) << "square " << square;
    }
}

TEST(FallBackToMedium, LowersTheStrengthAndPlaysMedium) {
    GameState state = MakeState("221010000", Strength::Unbeatable);
    ScriptedPicker picker({}, ScriptedPicker::Unqueued::fail);
    // Row 1-2-3 is full, so the pair of o wins nothing and Medium blocks 3-5-7 without asking the
    // picker.
    EXPECT_EQ(FallBackToMedium(state, picker), 7);
    EXPECT_EQ(state.level, Strength::Medium);
    EXPECT_EQ(state.levelRestorePending, 1);
}

TEST(Canonicalise, ThreeApplicationsUndoOneForEveryRow) {
    GameState state = MakeState("000000000");
    // Nine different letters expose any misplaced square, which repeated digits could hide.
    const std::string text = "abcdefghi";
    for (int f = 1; f <= 9; ++f) {
        state.firstOffCentre = f;
        const std::string once = Canonicalise(state, text);
        const std::string thrice = Canonicalise(state, Canonicalise(state, once));
        EXPECT_EQ(Canonicalise(state, thrice), text) << "row " << f;
        // Square 5 is odd without being a corner, so the parity test below would not fit it.
        if (f != 5) {
            // Square f lands on canonical 1 when it is a corner, on 2 when it is an edge.
            const std::size_t landing = f % 2 == 1 ? 0 : 1;
            EXPECT_EQ(once[landing], text[static_cast<std::size_t>(f - 1)]) << "row " << f;
        }
    }
}

}  // namespace
}  // namespace noughts
