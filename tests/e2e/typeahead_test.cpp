// SPDX-License-Identifier: GPL-2.0-or-later

// Keys typed while the computer's tones sound and while the result animation runs wait, in
// order, for the next read: none is lost or reordered.
#include <gtest/gtest.h>

#include "tests/e2e/game_pane.hpp"
#include "tests/e2e/game_screens.hpp"

namespace noughts::e2e {
namespace {

TEST(TypeAheadTest, KeysTypedDuringTheComputersTonesReachTheNextPromptInOrder) {
    GamePane pane;
    ASSERT_TRUE(ReachFirstMovePrompt(pane));
    // One burst: the move, then keys that arrive while the computer plays its two tones.
    pane.Type("5");
    pane.Press({"Enter"});
    pane.Type("a1b2c3");
    const auto next = pane.WaitFor(
        [](const GameScreen& s) {
            return Count(ReadBoard(s), 'o') == 1 && s.Text(18, 41, 6) == "a1b2c3";
        },
        "the computer's mark and the keys typed meanwhile echoed in order");
    ASSERT_TRUE(next);
    EXPECT_TRUE(ShowsAt(*next, 8, 40, "x", Looks{pc::lightCyan, pc::brown, false}));
    EXPECT_TRUE(ShowsAt(*next, 18, 1, std::string(movePrompt) + "a1b2c3",
                        Looks{pc::yellow, pc::brown, false}));
    EXPECT_EQ(next->Cursor(), (std::pair{18, 47}));
}

TEST(TypeAheadTest, KeysTypedDuringTheWinAnimationAreTakenInOrderAfterIt) {
    GamePane pane;
    const auto game = PlayUntilWinAnimation(pane);
    ASSERT_TRUE(game && game->inWinAnimation);
    // "c" to change the strength, "2" and Enter at the strength prompt, then " 0 " and Enter
    // at the who-starts prompt: all typed before the animation has ended.
    pane.Type("c2");
    pane.Press({"Enter"});
    pane.Type(" 0 ");
    pane.Press({"Enter"});
    EXPECT_EQ(pane.WaitForExitAndCheckTerminal(), 0);
}

}  // namespace
}  // namespace noughts::e2e
