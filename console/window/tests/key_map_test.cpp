// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/key_map.hpp"

#include <gtest/gtest.h>

namespace noughts {
namespace {

// Checks ActionForKey against a table of SDL keys and modifier masks, each with the whole action
// it must give. Gives, fullScreen and nothing build the three kinds of expected action, and the
// one test at the end runs through the rows and compares kind, key and swallowsText separately.
// The rows share no state, so their order is free and a new key needs only a new row. Pairs of
// rows pin down where a modifier matters: Alt+Enter switches full screen, while Shift+Enter is
// still Enter.
constexpr KeyAction Gives(Key key, bool swallowsText = false) {
    return KeyAction{KeyAction::Kind::key, key, swallowsText};
}
// Its key is the default one and is compared too, so a full-screen action must not carry the Enter
// that triggered it.
constexpr KeyAction fullScreen{KeyAction::Kind::toggleFullScreen, Key{}, false};
// A default KeyAction stands for a key press that yields no action here, either because text input
// delivers the character or because the key has no meaning alone. The test thus also relies on the
// defaults of KeyAction.
constexpr KeyAction nothing{};

// One key press and its outcome. For example, SDLK_KP_8 without modifiers expects Extended(72),
// the same as the Up key, but with KMOD_NUM it expects nothing, because the digit then arrives as
// text.
struct KeyCase {
    // Printed when a comparison fails; it is the only thing that tells which row was wrong.
    const char* name;
    SDL_Keycode key;
    // SDL's KMOD bits, joined with |. Left and right variants are separate bits, and for Alt the
    // side decides: KMOD_LALT with Q gives Extended(16), KMOD_RALT with Q gives nothing, since
    // AltGr is needed to type characters.
    std::uint16_t modifiers;
    // With Ctrl, a letter expects its place in the alphabet as the character: A gives 1, C gives 3
    // and Z gives 26. Keys without a character expect Extended with a scan code instead.
    KeyAction expected;
};

// With NumLock on, as most desktops start; the keypad then types digits through text input.
constexpr std::uint16_t num = KMOD_NUM;

// clang-format off
const KeyCase keyCases[] = {
    // name                   SDL key          modifiers            expected
    {"Enter",                 SDLK_RETURN,     num,                 Gives(Key::Character(13))},
    {"keypad Enter",          SDLK_KP_ENTER,   num,                 Gives(Key::Character(13))},
    {"Shift+Enter",           SDLK_RETURN,     num | KMOD_LSHIFT,   Gives(Key::Character(13))},
    {"Backspace",             SDLK_BACKSPACE,  num,                 Gives(Key::Character(8))},
    {"Alt+Backspace",         SDLK_BACKSPACE,  KMOD_LALT,           Gives(Key::Extended(14))},
    {"Tab",                   SDLK_TAB,        num,                 Gives(Key::Character(9))},
    {"Shift+Tab",             SDLK_TAB,        KMOD_RSHIFT,         Gives(Key::Extended(15))},
    {"Esc",                   SDLK_ESCAPE,     num,                 Gives(Key::Character(27))},
    {"Ctrl+C, the break key", SDLK_c,          KMOD_LCTRL,          Gives(Key::Character(3))},
    {"Ctrl+A",                SDLK_a,          KMOD_RCTRL,          Gives(Key::Character(1))},
    {"Ctrl+Z",                SDLK_z,          KMOD_LCTRL | num,    Gives(Key::Character(26))},
    {"Ctrl+Break",            SDLK_PAUSE,      KMOD_LCTRL,          Gives(Key::Extended(0))},
    {"Pause alone",           SDLK_PAUSE,      num,                 nothing},
    {"Up",                    SDLK_UP,         num,                 Gives(Key::Extended(72))},
    {"Down",                  SDLK_DOWN,       num,                 Gives(Key::Extended(80))},
    {"Left",                  SDLK_LEFT,       num,                 Gives(Key::Extended(75))},
    {"Ctrl+Right, modifier ignored", SDLK_RIGHT, KMOD_LCTRL,        Gives(Key::Extended(77))},
    {"Home",                  SDLK_HOME,       num,                 Gives(Key::Extended(71))},
    {"End",                   SDLK_END,        num,                 Gives(Key::Extended(79))},
    {"Page Up",               SDLK_PAGEUP,     num,                 Gives(Key::Extended(73))},
    {"Page Down",             SDLK_PAGEDOWN,   num,                 Gives(Key::Extended(81))},
    {"Insert",                SDLK_INSERT,     num,                 Gives(Key::Extended(82))},
    {"Delete",                SDLK_DELETE,     num,                 Gives(Key::Extended(83))},
    {"keypad 8, NumLock off", SDLK_KP_8,       KMOD_NONE,           Gives(Key::Extended(72))},
    {"keypad 1, NumLock off", SDLK_KP_1,       KMOD_NONE,           Gives(Key::Extended(79))},
    {"keypad . NumLock off",  SDLK_KP_PERIOD,  KMOD_NONE,           Gives(Key::Extended(83))},
    {"keypad 0, NumLock off", SDLK_KP_0,       KMOD_NONE,           Gives(Key::Extended(82))},
    {"keypad 5, NumLock off", SDLK_KP_5,       KMOD_NONE,           nothing},
    {"keypad 8, NumLock on",  SDLK_KP_8,       num,                 nothing},
    {"F1",                    SDLK_F1,         num,                 Gives(Key::Extended(59))},
    {"F10",                   SDLK_F10,        num,                 Gives(Key::Extended(68))},
    {"Shift+F5, modifier ignored", SDLK_F5,    KMOD_LSHIFT,         Gives(Key::Extended(63))},
    {"F12",                   SDLK_F12,        num,                 Gives(Key::Extended(134))},
    {"F11",                   SDLK_F11,        num,                 fullScreen},
    {"Alt+Enter",             SDLK_RETURN,     KMOD_LALT | num,     fullScreen},
    {"AltGr+Enter",           SDLK_RETURN,     KMOD_RALT,           fullScreen},
    {"Alt+keypad Enter",      SDLK_KP_ENTER,   KMOD_LALT,           fullScreen},
    {"Alt+Q",                 SDLK_q,          KMOD_LALT,           Gives(Key::Extended(16), true)},
    {"Alt+L",                 SDLK_l,          KMOD_LALT | num,     Gives(Key::Extended(38), true)},
    {"Alt+M",                 SDLK_m,          KMOD_LALT,           Gives(Key::Extended(50), true)},
    {"Alt+1",                 SDLK_1,          KMOD_LALT,           Gives(Key::Extended(120), true)},
    {"Alt+0",                 SDLK_0,          KMOD_LALT,           Gives(Key::Extended(129), true)},
    {"Alt+=",                 SDLK_EQUALS,     KMOD_LALT,           Gives(Key::Extended(131), true)},
    {"AltGr+Q types text",    SDLK_q,          KMOD_RALT,           nothing},
    {"a letter types text",   SDLK_x,          num,                 nothing},
    {"a digit types text",    SDLK_5,          num,                 nothing},
    {"Shift alone",           SDLK_LSHIFT,     KMOD_LSHIFT,         nothing},
};
// clang-format on

TEST(KeyMap, KeysGiveThePcKeysOfTheTerminalsDecoder) {
    // The comparisons below are EXPECT and not ASSERT, so one wrong row does not hide the others:
    // a single run lists every mismatch.
    for (const KeyCase& c : keyCases) {
        const KeyAction action = ActionForKey(c.key, c.modifiers);
        EXPECT_EQ(action.kind, c.expected.kind) << c.name;
        // The conversions to int make the message show numbers; a byte-sized value would be
        // printed as a raw character, often an invisible one such as 27.
        EXPECT_EQ(action.key, c.expected.key)
            << c.name << ": code " << int{action.key.code} << " scan " << int{action.key.scan};
        // True is expected only for left Alt with a letter, a digit or the equals sign, keys that
        // could also produce text for the same press. Alt+Backspace types no text and expects
        // false.
        EXPECT_EQ(action.swallowsText, c.expected.swallowsText) << c.name;
    }
}

}  // namespace
}  // namespace noughts
