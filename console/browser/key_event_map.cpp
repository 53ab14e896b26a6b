// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/key_event_map.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/textmode/typed_text.hpp"
#include "console/textmode/utf8_decode.hpp"

namespace noughts {

namespace {

struct NamedKey {
    std::string_view name;  // the keydown event's `key`
    Key key;
};

// The keys of the PC keyboard that have a name rather than a character. F5, F11 and F12 are
// left out on purpose: they stay the browser's.
// clang-format off
constexpr std::array<NamedKey, 23> namedKeys = {{
    {"Enter",      Key::Character(keycode::enter)},
    {"Tab",        Key::Character(keycode::tab)},
    {"Backspace",  Key::Character(keycode::backspace)},
    {"Escape",     Key::Character(keycode::escape)},
    {"ArrowUp",    Key::Extended(scancode::up)},
    {"ArrowDown",  Key::Extended(scancode::down)},
    {"ArrowLeft",  Key::Extended(scancode::left)},
    {"ArrowRight", Key::Extended(scancode::right)},
    {"Home",       Key::Extended(scancode::home)},
    {"End",        Key::Extended(scancode::end)},
    {"PageUp",     Key::Extended(scancode::pageUp)},
    {"PageDown",   Key::Extended(scancode::pageDown)},
    {"Insert",     Key::Extended(scancode::insert)},
    {"Delete",     Key::Extended(scancode::del)},
    {"F1",         Key::Extended(scancode::f1)},
    {"F2",         Key::Extended(scancode::f1 + 1)},
    {"F3",         Key::Extended(scancode::f1 + 2)},
    {"F4",         Key::Extended(scancode::f1 + 3)},
    {"F6",         Key::Extended(scancode::f1 + 5)},
    {"F7",         Key::Extended(scancode::f1 + 6)},
    {"F8",         Key::Extended(scancode::f1 + 7)},
    {"F9",         Key::Extended(scancode::f1 + 8)},
    {"F10",        Key::Extended(scancode::f1 + 9)},
}};
// clang-format on

// The BIOS puts code 0 with scan code 0 into the keyboard buffer for Ctrl+Break.
constexpr Key ctrlBreak = Key::Extended(0);

// The letter of a letter key's position ("KeyQ" is Q), whatever the layout prints on it.
std::optional<char> PositionLetter(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return code[3];
    }
    return std::nullopt;
}

// Alt with a key gives that key's scan code (the make code of its position), or, for the
// digits and - and =, the codes 120 to 131 that the BIOS gives for them.
std::optional<Key> AltKey(std::string_view code) {
    constexpr std::string_view topRow = "QWERTYUIOP";
    constexpr std::string_view homeRow = "ASDFGHJKL";
    constexpr std::string_view bottomRow = "ZXCVBNM";
    if (const auto letter = PositionLetter(code)) {
        for (const auto& [row, first] :
             {std::pair{topRow, scancode::altQ}, std::pair{homeRow, scancode::altA},
              std::pair{bottomRow, scancode::altZ}}) {
            if (const auto at = row.find(*letter); at != std::string_view::npos) {
                return Key::Extended(static_cast<std::uint8_t>(first + at));
            }
        }
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        const int digit = code[5] - '0';
        // Alt+1 .. Alt+9 are 120..128, Alt+0 follows them.
        return Key::Extended(static_cast<std::uint8_t>(scancode::alt1 + (digit + 9) % 10));
    }
    if (code == "Minus") {
        return Key::Extended(scancode::alt1 + 10);
    }
    if (code == "Equal") {
        return Key::Extended(scancode::alt1 + 11);
    }
    return std::nullopt;
}

const NamedKey* FindNamed(std::string_view key) {
    const auto* found = std::find_if(namedKeys.begin(), namedKeys.end(),
                                     [key](const NamedKey& named) { return named.name == key; });
    return found == namedKeys.end() ? nullptr : found;
}

}  // namespace

KeyEventMeaning MapKeyEvent(std::string_view key, std::string_view code, unsigned modifiers) {
    const bool shift = (modifiers & key_modifier::shift) != 0;
    bool ctrl = (modifiers & key_modifier::ctrl) != 0;
    bool alt = (modifiers & key_modifier::alt) != 0;
    if ((modifiers & key_modifier::meta) != 0) {
        return KeyEventMeaning::Browser();
    }
    // AltGr types a character of its own; Windows reports it as Ctrl+Alt held as well.
    if ((modifiers & key_modifier::altGraph) != 0) {
        ctrl = false;
        alt = false;
    }
    // Windows names Ctrl+Pause "Cancel"; other systems keep "Pause" with Ctrl held.
    if (key == "Cancel" || (key == "Pause" && ctrl)) {
        return KeyEventMeaning::Of(ctrlBreak);
    }
    if (ctrl && (shift || alt)) {
        return KeyEventMeaning::Browser();
    }
    if (const NamedKey* named = FindNamed(key)) {
        if (ctrl || alt) {
            return KeyEventMeaning::Browser();
        }
        if (named->key == Key::Character(keycode::tab) && shift) {
            return KeyEventMeaning::Of(Key::Extended(scancode::shiftTab));
        }
        return KeyEventMeaning::Of(named->key);
    }
    if (ctrl) {
        const auto letter = PositionLetter(code);
        if (!letter || *letter == 'R') {
            return KeyEventMeaning::Browser();
        }
        return KeyEventMeaning::Of(Key::Character(static_cast<std::uint8_t>(*letter - 'A' + 1)));
    }
    if (alt) {
        const auto altKey = AltKey(code);
        return altKey ? KeyEventMeaning::Of(*altKey) : KeyEventMeaning::Browser();
    }
    // Everything else with a name ("Shift", "Dead", "F11", "AudioVolumeUp") is no PC key.
    if (DecodeUtf8(key).size() != 1) {
        return KeyEventMeaning::Browser();
    }
    const std::optional<Key> typed = TypedText(key).front();
    return typed ? KeyEventMeaning::Of(*typed) : KeyEventMeaning::Reject();
}

}  // namespace noughts
