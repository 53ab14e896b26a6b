// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <SDL_keyboard.h>

#include <cstdint>

#include "console/key.hpp"

namespace noughts {

// What a key pressed in the window stands for. Characters come from SDL's text input, which
// knows the keyboard's layout; the key events give what has no text: Enter, Backspace, Tab,
// Esc, the cursor block, the function keys, the Ctrl and Alt chords, and the window's own
// keys. SDL's key codes are mapped onto the PC keyboard (console/pc_keyboard), which says what
// the PC gave for them, as it does for the terminal and the page.
struct KeyAction {
    enum class Kind : std::uint8_t {
        none,              // a key that gives no PC key of its own (letters, Shift, ...)
        key,               // `key`
        toggleFullScreen,  // F11 or Alt+Enter: the window's own, not the game's
    };
    Kind kind = Kind::none;
    Key key{};
    // The text event that SDL sends for this key press (Alt with a letter types the letter as
    // well) belongs to `key` and gives no key of its own.
    bool swallowsText = false;
    friend constexpr bool operator==(const KeyAction&, const KeyAction&) = default;
};

// `modifiers` as SDL_Keysym::mod holds them. Only the left Alt key is the PC's Alt: the right
// one is AltGr on many layouts, whose characters arrive as text.
KeyAction ActionForKey(SDL_Keycode key, std::uint16_t modifiers);

}  // namespace noughts
