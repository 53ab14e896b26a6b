// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/textmode/shown_blink.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

using std::chrono::nanoseconds;

// Builds a fresh screen for each mix of blinking cell and visible cursor, then checks which parts
// of the blink phase it shows and when it next needs redrawing. A part that nothing on the screen
// follows must read as shown even when the clock hides it. A screen without either has no next
// change.
struct ShownCase {
    const char* name;
    bool blinkingCell;
    bool cursorShown;
    BlinkPhase shownWhenAllHidden;  // ShownPhase of {false, false}
    std::optional<nanoseconds> nextFromStart;
};

TEST(ShownBlink, OnlyWhatTheScreenFollowsTurnsAndWakes) {
    const nanoseconds cursorTurn = blink_clock::NextChange(nanoseconds{0}, true);
    const nanoseconds cellTurn = blink_clock::NextChange(nanoseconds{0}, false);
    const ShownCase cases[] = {
        {"nothing blinks", false, false, {true, true}, std::nullopt},
        {"a blinking cell", true, false, {false, true}, cellTurn},
        {"the cursor", false, true, {true, false}, cursorTurn},
        {"both", true, true, {false, false}, cursorTurn},
    };
    for (const ShownCase& c : cases) {
        ScreenModel screen;
        // Adding 16 to foreground 14 is all that separates the blinking cell from the steady one.
        screen.SetColours(c.blinkingCell ? 16 + 14 : 14, 6, 6);
        screen.PutChar('o');
        screen.SetCursorVisible(c.cursorShown);
        EXPECT_EQ(ShownPhase(screen, {false, false}), c.shownWhenAllHidden) << c.name;
        EXPECT_EQ(ShownPhase(screen, {true, true}), (BlinkPhase{true, true})) << c.name;
        EXPECT_EQ(NextShownChange(screen, nanoseconds{0}), c.nextFromStart) << c.name;
    }
}

}  // namespace
}  // namespace noughts
