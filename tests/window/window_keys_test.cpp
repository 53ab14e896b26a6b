// SPDX-License-Identifier: GPL-2.0-or-later

// The keys of the window as the console receives them: characters through SDL's text input
// in code page 437, the editing, cursor and function keys through its key events, with the
// PC's codes. Each answer is compared, pixel for pixel, with the console fed the PC keys that
// the terminal's key decoder gives for the same keys.
#include <gtest/gtest.h>

#include "tests/window/window_session.hpp"

namespace noughts::window_test {
namespace {

using namespace std::chrono_literals;

TypedKey Extended(const char* keysym, std::uint8_t scan) {
    return TypedKey{keysym, Key::Extended(scan)};
}
TypedKey Character(const char* keysym, std::uint8_t code) {
    return TypedKey{keysym, Key::Character(code)};
}

TEST(WindowKeys, EditingKeysCharactersOfCodePage437AndRefusedKeysAtTheStrengthPrompt) {
    WindowSession session;
    ASSERT_TRUE(session.ExpectShown());

    struct Step {
        const char* what;
        std::vector<TypedKey> keys;
    };
    const Step steps[] = {
        {"characters, one of them outside ASCII",
         {Character("7", '7'), Character("2", '2'), Character("eacute", 0x82), Character("9", '9'),
          Character("space", ' ')}},
        {"moving within the entry and deleting",
         {Extended("Left", 75), Extended("Left", 75), Extended("Delete", 83), Extended("Home", 71),
          Extended("Right", 77), Character("BackSpace", 8), Extended("End", 79),
          Character("BackSpace", 8)}},
        {"the keypad without NumLock is the cursor block",
         {Extended("KP_Home", 71), Character("4", '4'), Extended("KP_End", 79)}},
        {"keys without a function in the entry, and a character without a code",
         {Extended("F1", 59), Extended("Up", 72), Character("Tab", 9), Extended("Prior", 73),
          Character("ctrl+a", 1), Extended("alt+x", 45), Extended("shift+Tab", 15),
          Extended("F12", 134), TypedKey{"EuroSign", std::nullopt}}},
        // The BIOS took Alt before Ctrl: Alt+C, which the entry refuses, and no break.
        {"Ctrl+Alt with a letter", {Extended("ctrl+alt+c", 46), Extended("ctrl+alt+a", 30)}},
        {"Esc clears the entry", {Character("Escape", 27)}},
        {"a held key repeats", {}},
        {"the keypad's Enter ends the answer",
         {Character("Escape", 27), Character("3", '3'), Character("KP_Enter", 13)}},
    };
    for (const Step& step : steps) {
        if (step.keys.empty()) {
            const auto count = session.HoldAndExpect(Character("8", '8'), 1200ms);
            ASSERT_TRUE(count) << step.what;
            EXPECT_GT(*count, 1) << "no repeat";
            continue;
        }
        session.Type(step.keys);
        const auto screen = session.ExpectShown();
        ASSERT_TRUE(screen) << step.what;
    }
    const auto starter = session.ExpectShown();
    ASSERT_TRUE(starter);
    EXPECT_TRUE(Shows(*starter, "Who starts")) << ScreenText(*starter);
}

}  // namespace
}  // namespace noughts::window_test
