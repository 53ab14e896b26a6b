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
// PC keyboard gave for it, through the PC keyboard's layer (console/pc_keyboard): the named
// keys by `key`, the Ctrl and Alt chords by the key's place (`code`), so that they do not
// depend on the keyboard layout; a single typed character to its code page 437 code, or to a
// rejection when it has none. What the browser keeps for itself stays the browser's
// (HostKeeps), as do the keys the PC did not have.
KeyEventMeaning MapKeyEvent(std::string_view key, std::string_view code, unsigned modifiers);

}  // namespace noughts
