// SPDX-License-Identifier: GPL-2.0-or-later

// Terminals of other sizes, and resizes in the middle of a game: a larger pane shows the
// screen centred in the border colour, a smaller one a notice, and nothing typed or shown is
// lost on the way.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

// Every cell of the 80 x 25 screen that both captures report, glyph and colours, is the same.
testing::AssertionResult SameScreen(const GameScreen& a, const GameScreen& b) {
    for (int row = 1; row <= std::min(a.ShownRows(), b.ShownRows()); ++row) {
        for (int column = 1; column <= GameScreen::columns; ++column) {
            const PaneCell& x = a.At(row, column);
            const PaneCell& y = b.At(row, column);
            const bool looksKnown = x.reported && y.reported;
            if (x.glyph != y.glyph ||
                (looksKnown &&
                 (PcColourOf(x.background) != PcColourOf(y.background) ||
                  (x.glyph != " " && PcColourOf(x.foreground) != PcColourOf(y.foreground))))) {
                return testing::AssertionFailure()
                       << "row " << row << ", column " << column << " differs:\n"
                       << a.Dump() << "\nand\n"
                       << b.Dump();
            }
        }
    }
    return testing::AssertionSuccess();
}

// Whether the whole surround is shown, a blank in the border colour in each cell the pane
// reports outside the screen, and at least the surround left of the screen on its rows.
testing::AssertionResult SurroundInBorderColour(const GameScreen& screen) {
    const PaneCapture& pane = screen.Pane();
    int reported = 0;
    for (int row = 1; row <= pane.Height(); ++row) {
        for (int column = 1; column <= pane.Width(); ++column) {
            const bool inside = row >= screen.TopRow() && row < screen.TopRow() + 25 &&
                                column >= screen.LeftColumn() && column < screen.LeftColumn() + 80;
            const PaneCell& cell = pane.At(row, column);
            if (inside || !cell.reported) {
                continue;
            }
            ++reported;
            if (cell.glyph != " " || PcColourOf(cell.background) != pc::brown) {
                return testing::AssertionFailure()
                       << "row " << row << ", column " << column << " shows \"" << cell.glyph
                       << "\" on colour " << PcColourOf(cell.background).value_or(-1) << "\n"
                       << pane.Dump();
            }
        }
    }
    if (reported < 25 * (screen.LeftColumn() - 1)) {
        return testing::AssertionFailure() << "only " << reported << " cells of the surround";
    }
    return testing::AssertionSuccess();
}

// The terminal may show a frame in pieces, the text before the rows below it, so a check of
// the surround waits for all of it.
bool SurroundPainted(const GameScreen& screen) {
    return SurroundInBorderColour(screen);
}

void ExpectSurroundInBorderColour(const GameScreen& screen) {
    EXPECT_TRUE(SurroundInBorderColour(screen));
}

TEST(PaneSizeTest, EightyByTwentyFourShowsTheTextRows) {
    GamePane pane(GamePane::Options{80, 24, {"SDL_AUDIODRIVER=dummy"}, {}});
    const auto screen = pane.WaitFor(ShowsStrengthPrompt, "the strength prompt");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->ShownRows(), 24);
    ExpectTitleScreen(*screen);
}

TEST(PaneSizeTest, TwoHundredBySixtyShowsTheScreenCentredInTheBorderColour) {
    GamePane pane(GamePane::Options{200, 60, {"SDL_AUDIODRIVER=dummy"}, {}});
    const auto screen = pane.WaitFor(
        [](const GameScreen& s) { return ShowsStrengthPrompt(s) && SurroundPainted(s); },
        "the strength prompt and the surround");
    if (!screen) {
        ExpectSurroundInBorderColour(pane.Screen());
    }
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->TopRow(), 18);
    EXPECT_EQ(screen->LeftColumn(), 61);
    ExpectTitleScreen(*screen);
    ExpectSurroundInBorderColour(*screen);
}

TEST(PaneSizeTest, ResizesInTheMiddleOfAGameLoseNothing) {
    GamePane pane;
    ASSERT_TRUE(ReachFirstMovePrompt(pane));
    pane.Answer("5");
    const auto before = pane.WaitFor(
        [](const GameScreen& s) { return Count(ReadBoard(s), 'o') == 1 && ShowsMovePrompt(s); },
        "the computer's first mark");
    ASSERT_TRUE(before);
    pane.Type("1");  // half an answer, typed before the resizes
    ASSERT_TRUE(pane.WaitForTextAt(18, 41, "1"));
    const auto typed = pane.Screen();

    pane.Tmux().Resize(200, 60);
    const auto large = pane.WaitFor(
        [](const GameScreen& s) {
            return s.Pane().Width() == 200 && s.Text(18, 1, 41) == std::string(movePrompt) + "1" &&
                   SurroundPainted(s);
        },
        "the screen centred in the large pane, and its surround");
    if (!large) {
        ExpectSurroundInBorderColour(pane.Screen());
    }
    ASSERT_TRUE(large);
    EXPECT_TRUE(SameScreen(typed, *large));
    ExpectSurroundInBorderColour(*large);

    pane.Tmux().Resize(40, 10);
    const auto small = pane.Tmux().WaitFor(
        [](const PaneCapture& c) { return c.Width() == 40 && c.Contains("At least 80 x 24"); },
        "the notice in the small pane");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Find("At least 80 x 24"), (std::pair{6, 13})) << small->Dump();
    // A key typed while the notice shows is taken: Backspace takes the "1" back.
    pane.Press({"BSpace"});

    pane.Tmux().Resize(80, 24);
    const auto text = pane.WaitFor(
        [](const GameScreen& s) {
            return s.Pane().Height() == 24 && s.Text(18, 1, 40) == movePrompt;
        },
        "the screen in an 80 x 24 pane");
    ASSERT_TRUE(text);
    EXPECT_TRUE(SameScreen(*before, *text)) << "the Backspace typed at the notice is lost";

    pane.Tmux().Resize(80, 25);
    const auto back = pane.WaitFor(
        [](const GameScreen& s) { return s.Pane().Height() == 25 && ShowsMovePrompt(s); },
        "the screen back in the 80 x 25 pane");
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameScreen(*before, *back));
    ExpectGameScreenFrame(*back, " 0 ", " 0 ");
    // And the game goes on to its end.
    EXPECT_TRUE(ContinueGame(pane, 0));
}

}  // namespace
}  // namespace noughts::e2e
