// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/key_map.hpp"

#include <optional>
#include <string_view>

namespace noughts {

namespace {

// The modifier a row asks for; `any` rows apply whatever is held.
enum class Held : std::uint8_t { any, shift, ctrl, alt, leftAlt, noNumLock };

struct KeyRow {
    SDL_Keycode key;
    Held held;
    KeyAction action;
};

constexpr KeyAction Char(std::uint8_t code) {
    return KeyAction{KeyAction::Kind::key, Key::Character(code), false};
}
constexpr KeyAction Ext(std::uint8_t scan) {
    return KeyAction{KeyAction::Kind::key, Key::Extended(scan), false};
}
constexpr KeyAction fullScreen{KeyAction::Kind::toggleFullScreen, Key{}, false};

// The BIOS puts code 0 with scan code 0 into the keyboard buffer for Ctrl+Break, and Alt with
// Backspace gives scan code 14.
constexpr std::uint8_t ctrlBreakScan = 0;
constexpr std::uint8_t altBackspaceScan = 14;

// The first row that matches a key decides; rows with a modifier come before the key's plain
// row. The keypad without NumLock is the PC's cursor block; with NumLock it types digits.
// clang-format off
constexpr KeyRow keyRows[] = {
    // SDL key          held        gives
    {SDLK_RETURN,       Held::alt,       fullScreen},
    {SDLK_KP_ENTER,     Held::alt,       fullScreen},
    {SDLK_F11,          Held::any,       fullScreen},
    {SDLK_RETURN,       Held::any,       Char(keycode::enter)},
    {SDLK_KP_ENTER,     Held::any,       Char(keycode::enter)},
    {SDLK_BACKSPACE,    Held::leftAlt,   Ext(altBackspaceScan)},
    {SDLK_BACKSPACE,    Held::any,       Char(keycode::backspace)},
    {SDLK_TAB,          Held::shift,     Ext(scancode::shiftTab)},
    {SDLK_TAB,          Held::any,       Char(keycode::tab)},
    {SDLK_ESCAPE,       Held::any,       Char(keycode::escape)},
    {SDLK_PAUSE,        Held::ctrl,      Ext(ctrlBreakScan)},
    {SDLK_UP,           Held::any,       Ext(scancode::up)},
    {SDLK_DOWN,         Held::any,       Ext(scancode::down)},
    {SDLK_LEFT,         Held::any,       Ext(scancode::left)},
    {SDLK_RIGHT,        Held::any,       Ext(scancode::right)},
    {SDLK_HOME,         Held::any,       Ext(scancode::home)},
    {SDLK_END,          Held::any,       Ext(scancode::end)},
    {SDLK_PAGEUP,       Held::any,       Ext(scancode::pageUp)},
    {SDLK_PAGEDOWN,     Held::any,       Ext(scancode::pageDown)},
    {SDLK_INSERT,       Held::any,       Ext(scancode::insert)},
    {SDLK_DELETE,       Held::any,       Ext(scancode::del)},
    {SDLK_KP_8,         Held::noNumLock, Ext(scancode::up)},
    {SDLK_KP_2,         Held::noNumLock, Ext(scancode::down)},
    {SDLK_KP_4,         Held::noNumLock, Ext(scancode::left)},
    {SDLK_KP_6,         Held::noNumLock, Ext(scancode::right)},
    {SDLK_KP_7,         Held::noNumLock, Ext(scancode::home)},
    {SDLK_KP_1,         Held::noNumLock, Ext(scancode::end)},
    {SDLK_KP_9,         Held::noNumLock, Ext(scancode::pageUp)},
    {SDLK_KP_3,         Held::noNumLock, Ext(scancode::pageDown)},
    {SDLK_KP_0,         Held::noNumLock, Ext(scancode::insert)},
    {SDLK_KP_PERIOD,    Held::noNumLock, Ext(scancode::del)},
    {SDLK_F1,           Held::any,       Ext(scancode::f1)},
    {SDLK_F2,           Held::any,       Ext(scancode::f1 + 1)},
    {SDLK_F3,           Held::any,       Ext(scancode::f1 + 2)},
    {SDLK_F4,           Held::any,       Ext(scancode::f1 + 3)},
    {SDLK_F5,           Held::any,       Ext(scancode::f1 + 4)},
    {SDLK_F6,           Held::any,       Ext(scancode::f1 + 5)},
    {SDLK_F7,           Held::any,       Ext(scancode::f1 + 6)},
    {SDLK_F8,           Held::any,       Ext(scancode::f1 + 7)},
    {SDLK_F9,           Held::any,       Ext(scancode::f1 + 8)},
    {SDLK_F10,          Held::any,       Ext(scancode::f1 + 9)},
    {SDLK_F12,          Held::any,       Ext(scancode::f12)},
};
// clang-format on

bool Holds(Held held, std::uint16_t modifiers) {
    switch (held) {
        case Held::any:
            return true;
        case Held::shift:
            return (modifiers & KMOD_SHIFT) != 0;
        case Held::ctrl:
            return (modifiers & KMOD_CTRL) != 0;
        case Held::alt:
            return (modifiers & KMOD_ALT) != 0;
        case Held::leftAlt:
            return (modifiers & KMOD_LALT) != 0;
        case Held::noNumLock:
            return (modifiers & KMOD_NUM) == 0;
    }
    return false;
}

// The PC reports Alt with a letter or digit by a scan code of its own: the letters' in
// keyboard order, Alt+1..9, 0, - and = as 120..131.
std::optional<std::uint8_t> AltScan(SDL_Keycode key) {
    constexpr std::string_view topRow = "qwertyuiop";
    constexpr std::string_view homeRow = "asdfghjkl";
    constexpr std::string_view bottomRow = "zxcvbnm";
    constexpr std::string_view digitRow = "1234567890-=";
    if (key < 0x20 || key >= 0x7F) {
        return std::nullopt;
    }
    const char c = static_cast<char>(key);
    if (const auto at = topRow.find(c); at != std::string_view::npos) {
        return static_cast<std::uint8_t>(scancode::altQ + at);
    }
    if (const auto at = homeRow.find(c); at != std::string_view::npos) {
        return static_cast<std::uint8_t>(scancode::altA + at);
    }
    if (const auto at = bottomRow.find(c); at != std::string_view::npos) {
        return static_cast<std::uint8_t>(scancode::altZ + at);
    }
    if (const auto at = digitRow.find(c); at != std::string_view::npos) {
        return static_cast<std::uint8_t>(scancode::alt1 + at);
    }
    return std::nullopt;
}

}  // namespace

KeyAction ActionForKey(SDL_Keycode key, std::uint16_t modifiers) {
    for (const KeyRow& row : keyRows) {
        if (row.key == key && Holds(row.held, modifiers)) {
            return row.action;
        }
    }
    // SDL names letter keys by the lower-case letter of the keyboard's layout.
    if ((modifiers & KMOD_CTRL) != 0 && key >= SDLK_a && key <= SDLK_z) {
        return Char(static_cast<std::uint8_t>(key - SDLK_a + 1));
    }
    if ((modifiers & KMOD_LALT) != 0) {
        if (const auto scan = AltScan(key)) {
            return KeyAction{KeyAction::Kind::key, Key::Extended(*scan), true};
        }
    }
    return {};
}

}  // namespace noughts
