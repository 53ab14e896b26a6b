// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <string_view>

#include "console/key.hpp"

namespace noughts {

// The modifier state of a keydown event, as bits.
namespace key_modifier {
inline constexpr unsigned shift = 1;
inline constexpr unsigned ctrl = 2;
inline constexpr unsigned alt = 4;
inline constexpr unsigned meta = 8;
inline constexpr unsigned altGraph = 16;  // AltGr, which Windows also reports as Ctrl+Alt
}  // namespace key_modifier

// What a keydown event means to the console.
struct KeyEventMeaning {
    enum class Kind : std::uint8_t {
        browser,  // not a PC key: the browser keeps it (modifiers alone, shortcuts, media keys)
        key,      // the PC key `key`; the page takes the event
        reject,   // a character code page 437 cannot show: the page takes it and beeps
    };
    Kind kind = Kind::browser;
    Key key{};

    static constexpr KeyEventMeaning Browser() { return {}; }
    static constexpr KeyEventMeaning Of(Key k) { return {Kind::key, k}; }
    static constexpr KeyEventMeaning Reject() { return {Kind::reject, Key{}}; }
    friend constexpr bool operator==(KeyEventMeaning, KeyEventMeaning) = default;
};

// Maps a keydown event (its `key` and `code` values, UTF-8, and the modifiers) to the PC key a
// PC keyboard gave for it:
// - the named keys of the PC keyboard (arrows, Home, End, Page Up and Down, Insert, Delete,
//   F1 to F10 but F5, Backspace, Enter, Tab, Esc) to their characters or scan codes, with
//   Shift or without (Shift+Tab has a scan code of its own); Ctrl+Pause (Ctrl+Break) to the
//   break key;
// - a single typed character to its code page 437 code, or to a rejection when it has none;
// - Ctrl with a letter to the control codes 1 to 26 (Ctrl+C is the break key), and Alt with a
//   letter, digit, - or = to the scan codes of those Alt keys, both by the key's position, so
//   that they do not depend on the keyboard layout.
// The browser keeps its own keys: every key with Meta, Ctrl+Shift or Ctrl+Alt (without
// AltGr), Ctrl or Alt with a named key (tabs, history, Alt+F4), Ctrl with anything but a letter
// (zoom), Ctrl+R and F5 (reload), F11 (full screen) and F12 (developer tools), and keys the PC
// did not have.
KeyEventMeaning MapKeyEvent(std::string_view key, std::string_view code, unsigned modifiers);

}  // namespace noughts
