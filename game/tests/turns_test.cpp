// SPDX-License-Identifier: GPL-2.0-or-later

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/tests/game_fixture.hpp"
#include "game/texts.hpp"
#include "game/turns.hpp"
#include "tests/support/board_digits.hpp"

namespace noughts::test {
namespace {

// Starts each test on the drawn game screen at strength Weak, so that a test can run a single turn
// stage without going through the title and the starter prompt. Tests that need another level or
// position change the state directly before running the stage.
class TurnsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        state.level = Strength::Weak;
        ShowGameScreen();
    }

    // The member hides the free function of the same name, so the call has to be qualified with
    // test:: to reach it.
    void SetBoard(std::string_view digits) { test::SetBoard(state, digits); }

    // Raises moveCount along with the mark, since the stages tell a full board by the count.
    // Marking the same square twice would count it twice.
    void Mark(int square, CellValue mark) {
        state.board[square] = mark;
        ++state.moveCount;
    }
};

// The prompt fills columns 1 to 40 and the digit is typed on 41, so reading 42 columns shows the
// digit gone and the cell after it blank.
TEST_F(TurnsTest, PlayerMarkIsDrawnInLightCyanOnItsCell) {
    platform.Type("5\r");

    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);

    EXPECT_EQ(Row(8, 40, 1), "x");
    EXPECT_EQ(Colours(8, 40), Colour(11, 6));
    EXPECT_EQ(state.board[5], PlayerMark);
    EXPECT_EQ(state.moveCount, 1);
    EXPECT_EQ(state.firstOffCentre, 0);
    // The accepted entry is blanked too.
    EXPECT_EQ(Row(18, 1, 42), std::string(texts::movePrompt) + "  ");
    EXPECT_EQ(Colours(18, 1), Colour(14, 6));
    EXPECT_EQ(Beeps(), 0u);
}

struct MoveRefusal {
    const char* entry;
    int blanks;  // cells from row 18, column 41
};

class MoveRefusalTest : public TurnsTest, public testing::WithParamInterface<MoveRefusal> {};

// The script holds one entry, so the run ends at the repeated prompt, with the cursor back on
// column 41 and no mark counted.
TEST_P(MoveRefusalTest, BeepsBlanksAndAsksAgain) {
    const MoveRefusal& refusal = GetParam();
    platform.Type(refusal.entry);
    platform.Type("\r");

    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);

    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(Row(18, 1, 40), std::string(texts::movePrompt));
    EXPECT_EQ(Row(18, 41, refusal.blanks + 1),
              std::string(static_cast<std::size_t>(refusal.blanks + 1), ' '));
    EXPECT_EQ(Shown().CursorRow(), 18);
    EXPECT_EQ(Shown().CursorColumn(), 41);
    EXPECT_EQ(TrimmedRowText(Shown(), 22), "");  // no message for these
    EXPECT_EQ(state.moveCount, 0);
    EXPECT_EQ(state.entryError, 0);
    EXPECT_EQ(state.rejected, 0);
}

// "0" passes the one-digit check but names no square. Here it beeps, unlike a digit without a
// strength on the title screen.
INSTANTIATE_TEST_SUITE_P(Entries, MoveRefusalTest,
                         testing::Values(MoveRefusal{"", 0}, MoveRefusal{"10", 2},
                                         MoveRefusal{"a", 1}, MoveRefusal{"0", 1},
                                         MoveRefusal{" 5", 2}));

// A cell is taken whichever side's mark it holds.
class OccupiedCellTest : public TurnsTest, public testing::WithParamInterface<CellValue> {};

// No key follows the entry, so the run ends while the message is still waiting and can be read
// from row 22. The one counted move is the mark placed by the test.
TEST_P(OccupiedCellTest, ShowsTheMessageAndWaitsForAKey) {
    Mark(5, GetParam());
    platform.Type("5\r");

    EXPECT_TRUE(Run(Stage::PlayerTurn).scriptEnded);

    EXPECT_EQ(Row(22, 25, 28), "Impossible move. Press a key");
    EXPECT_EQ(Colours(22, 25), Colour(13, 6));
    EXPECT_EQ(Row(18, 41, 1), " ");
    EXPECT_EQ(Beeps(), 1u);
    EXPECT_EQ(state.moveCount, 1);
}

// The generator gives the cases readable names in place of numbers; test names have to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Marks, OccupiedCellTest, testing::Values(ComputerMark, PlayerMark),
                         [](const testing::TestParamInfo<CellValue>& param) {
                             return param.param == ComputerMark ? "HoldingAnO" : "HoldingAnX";
                         });

TEST_F(TurnsTest, KeyThatClearsTheMessageIsNotAMove) {
    Mark(5, ComputerMark);
    // The 4 answers the message; were it taken as typing, the next entry would read 46.
    platform.Type("5\r4");
    platform.Type("6\r");

    EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);

    // The message is 28 characters long but 32 cells are blanked, columns 25 to 56. Column 56 has
    // the message's colour, which shows that the blanks reached that far.
    EXPECT_EQ(Row(22, 25, 32), std::string(32, ' '));
    EXPECT_EQ(Colours(22, 56), Colour(13, 6));
    EXPECT_EQ(state.board[4], Empty);
    EXPECT_EQ(state.board[6], PlayerMark);
    EXPECT_EQ(Row(8, 44, 1), "x");
    EXPECT_EQ(Beeps(), 1u);
}

// The first square off the centre is kept: 1 then 3 leaves 1, while 5 then 7 gives 7 because the
// centre does not count. A game with only the centre played stays at 0, as do games at the lower
// strengths.
TEST_F(TurnsTest, FirstOffCentreFollowsThePlayerOnlyAtStrengthThree) {
    const struct {
        Strength level;
        std::vector<const char*> moves;  // the player's, the computer's turns left out
        int firstOffCentre;
    } cases[] = {{Strength::Unbeatable, {"1\r", "3\r"}, 1},
                 {Strength::Unbeatable, {"5\r", "7\r"}, 7},
                 {Strength::Unbeatable, {"5\r"}, 0},
                 {Strength::Medium, {"1\r", "3\r"}, 0},
                 {Strength::Weak, {"4\r"}, 0}};
    for (const auto& c : cases) {
        // All cases share one state, so the board and firstOffCentre are put back before each;
        // otherwise the square kept from the first case would carry over.
        SetBoard("000000000");
        state.firstOffCentre = 0;
        state.level = c.level;
        for (const char* move : c.moves) {
            platform.Type(move);
            EXPECT_EQ(RunOne(Stage::PlayerTurn), Stage::ComputerTurn);
        }
        EXPECT_EQ(state.firstOffCentre, c.firstOffCentre)
            << "level " << static_cast<int>(c.level) + 1;
    }
}

TEST_F(TurnsTest, ComputerChoosesByTheCurrentLevel) {
    // Weak picks from every empty square.
    Mark(1, PlayerMark);
    Mark(2, PlayerMark);
    // The player threatens 3, yet Weak still offers all seven empty squares and takes the scripted
    // 9, leaving the threat open.
    picker.queued = {9};
    EXPECT_EQ(RunOne(Stage::ComputerTurn), Stage::PlaceComputerMark);
    EXPECT_EQ(state.computerSquare, 9);
    ASSERT_EQ(picker.offered.size(), 1u);
    EXPECT_EQ(picker.offered.back(), Squares({3, 4, 5, 6, 7, 8, 9}));

    // Medium blocks the player's line without a pick.
    state.level = Strength::Medium;
    EXPECT_EQ(RunOne(Stage::ComputerTurn), Stage::PlaceComputerMark);
    EXPECT_EQ(state.computerSquare, 3);
    // Still the one list from the Weak turn: a forced block does not go through the picker.
    EXPECT_EQ(picker.offered.size(), 1u);

    // Unbeatable answers a centre opening with a corner, and that corner fixes the orientation.
    state.board.fill(Empty);
    // Filling the board does not touch the count, so it is reset by hand before Mark raises it to
    // 1.
    state.moveCount = 0;
    Mark(5, PlayerMark);
    state.level = Strength::Unbeatable;
    picker.queued = {7};
    EXPECT_EQ(RunOne(Stage::ComputerTurn), Stage::PlaceComputerMark);
    EXPECT_EQ(state.computerSquare, 7);
    EXPECT_EQ(picker.offered.back(), Squares({1, 3, 7, 9}));
    EXPECT_EQ(state.firstOffCentre, 7);
}

TEST_F(TurnsTest, ComputerMarkFollowsItsTwoTones) {
    // Stands in for the ComputerTurn stage, which leaves its choice here for the placing stage.
    state.computerSquare = 9;

    EXPECT_EQ(RunOne(Stage::PlaceComputerMark), Stage::PlayerTurn);

    EXPECT_EQ(Row(10, 44, 1), "o");
    EXPECT_EQ(Colours(10, 44), Colour(14, 6));
    EXPECT_EQ(state.board[9], ComputerMark);
    EXPECT_EQ(state.moveCount, 1);
    const auto& tones = platform.Tones();
    ASSERT_EQ(tones.size(), 2u);
    // Integer division on both sides of the comparison: 1193180 / 523 is 2281 and 1193180 / 196 is
    // 6087.
    EXPECT_EQ(tones[0].divisor, 1193180 / 523);
    EXPECT_EQ(tones[0].length, 3 * playerPeriod);
    EXPECT_EQ(tones[1].divisor, 1193180 / 196);
    EXPECT_EQ(tones[1].length, 16 * playerPeriod);
    EXPECT_EQ(tones[1].start, tones[0].End());
    // The mark is drawn while the second tone sounds: the first one has ended.
    EXPECT_GE(platform.Now(), tones[0].End() - 2 * playerPeriod);
    // The stage returns before the second tone ends, so the player's turn can begin while it is
    // still sounding.
    EXPECT_LT(platform.Now(), tones[1].End());
}

TEST_F(TurnsTest, NinthMarkIsAWinWhenItCompletesALine) {
    const struct {
        // In the first board x holds 1 and 5, so 9 completes the diagonal. In the second, 9 meets
        // an o in its row, column and diagonal. Both fill the board, so the win has to be tested
        // before the draw.
        const char* board;  // squares 1..9: 0 Empty, 1 the player's, 2 the computer's
        Stage next;
    } cases[] = {{"121212210", Stage::ShowPlayerWin}, {"121122210", Stage::ShowDraw}};
    for (const auto& c : cases) {
        SetBoard(c.board);
        platform.Type("9\r");
        EXPECT_EQ(RunOne(Stage::PlayerTurn), c.next) << c.board;
        // SetBoard must have counted the eight given marks, as the stage adds only one.
        EXPECT_EQ(state.moveCount, 9);
    }
}

TEST_F(TurnsTest, ComputerCompletingALineOrTheBoard) {
    SetBoard("220000000");
    state.computerSquare = 3;
    EXPECT_EQ(RunOne(Stage::PlaceComputerMark), Stage::ShowComputerWin);
    // winCells is indexed by square from 1, and a square of the line holds its own number.
    EXPECT_EQ(state.winCells[1], 1);
    EXPECT_EQ(state.winCells[3], 3);

    SetBoard("121122011");
    // An o on 7 meets an x on 1, 3 and 8, so none of its three lines is complete and the ninth
    // mark makes a draw.
    state.computerSquare = 7;
    EXPECT_EQ(RunOne(Stage::PlaceComputerMark), Stage::ShowDraw);
}

}  // namespace
}  // namespace noughts::test
