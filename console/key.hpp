// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>

namespace noughts {

// One key as the PC keyboard buffer holds it. A key that gives a character has its code
// page 437 code in `code` (Enter 13, Esc 27, Backspace 8, Tab 9, Ctrl+letter 1..26, 32..255)
// and no scan code; a key without a character has `code` 0 and its PC scan code in `scan`.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;

    static constexpr Key Character(std::uint8_t c) { return Key{c, 0}; }
    static constexpr Key Extended(std::uint8_t scanCode) { return Key{0, scanCode}; }
    constexpr bool IsExtended() const { return code == 0; }
    friend constexpr bool operator==(Key, Key) = default;
};

// Character codes the console itself acts on.
namespace keycode {
inline constexpr std::uint8_t ctrlC = 3;
inline constexpr std::uint8_t backspace = 8;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t enter = 13;
inline constexpr std::uint8_t ctrlZ = 26;
inline constexpr std::uint8_t escape = 27;
}  // namespace keycode

// PC scan codes of the keys without a character (the second byte that the BIOS reports
// after a 0).
namespace scancode {
inline constexpr std::uint8_t ctrl2 = 3;  // Ctrl+2, the key that gives Ctrl+@ (NUL)
inline constexpr std::uint8_t altBackspace = 14;
inline constexpr std::uint8_t shiftTab = 15;
inline constexpr std::uint8_t altQ = 16;  // Alt+Q W E R T Y U I O P are 16..25
inline constexpr std::uint8_t altA = 30;  // Alt+A S D F G H J K L are 30..38
inline constexpr std::uint8_t altZ = 44;  // Alt+Z X C V B N M are 44..50
inline constexpr std::uint8_t f1 = 59;    // F1..F10 are 59..68
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t pageUp = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t pageDown = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t alt1 = 120;  // Alt+1..9, 0 are 120..129
inline constexpr std::uint8_t altMinus = 130;
inline constexpr std::uint8_t altEquals = 131;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
}  // namespace scancode

}  // namespace noughts
