// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/pc_keyboard.hpp"

#include <string_view>

namespace noughts {

namespace {

using namespace std::string_view_literals;

constexpr std::uint8_t MakeCode(PcKey key) {
    return static_cast<std::uint8_t>(key);
}

constexpr bool Between(PcKey key, PcKey first, PcKey last) {
    return MakeCode(key) >= MakeCode(first) && MakeCode(key) <= MakeCode(last);
}

constexpr bool IsLetter(PcKey key) {
    return Between(key, PcKey::q, PcKey::p) || Between(key, PcKey::a, PcKey::l) ||
           Between(key, PcKey::z, PcKey::m);
}

constexpr bool IsDigit(PcKey key) {
    return Between(key, PcKey::digit1, PcKey::digit0);
}

// The keys that type no text of their own.
constexpr bool TypesNoText(PcKey key) {
    switch (key) {
        case PcKey::escape:
        case PcKey::backspace:
        case PcKey::tab:
        case PcKey::enter:
        case PcKey::pauseBreak:
            return true;
        default:
            return Between(key, PcKey::f1, PcKey::f10) || Between(key, PcKey::home, PcKey::del) ||
                   key == PcKey::f11 || key == PcKey::f12;
    }
}

// The letters in the order of their keys on the US layout, indexed by make code.
constexpr std::string_view usLayout =
    "\0\0" "1234567890-=\0\0" "qwertyuiop[]\0\0" "asdfghjkl\0\0\0\0\\" "zxcvbnm"sv;

// The BIOS's codes of the Ctrl chords with the keys that are no letters: the ASCII control
// codes of @ (as the NUL key), ^, _, [, \ and ].
std::optional<Key> CtrlSymbol(PcKey key) {
    switch (key) {
        case PcKey::digit2:
            return Key::Extended(scancode::ctrl2);
        case PcKey::digit6:
            return Key::Character(0x1E);
        case PcKey::minus:
            return Key::Character(0x1F);
        case PcKey::bracketLeft:
            return Key::Character(keycode::escape);
        case PcKey::backslash:
            return Key::Character(0x1C);
        case PcKey::bracketRight:
            return Key::Character(0x1D);
        default:
            return std::nullopt;
    }
}

// Alt with a letter gives the letter key's own make code; Alt with 1..9, 0, - and = the codes
// 120 to 131 in that order.
std::optional<Key> AltChord(PcKey key) {
    if (IsLetter(key)) {
        return Key::Extended(MakeCode(key));
    }
    if (IsDigit(key) || key == PcKey::minus || key == PcKey::equals) {
        return Key::Extended(
            static_cast<std::uint8_t>(scancode::alt1 + MakeCode(key) - MakeCode(PcKey::digit1)));
    }
    return std::nullopt;
}

}  // namespace

std::optional<Key> BiosKey(PcKey key, Held held) {
    switch (key) {
        case PcKey::enter:
            // Alt+Enter gave nothing to a program reading the keyboard the PC's plain way.
            return held.alt ? std::nullopt : std::optional{Key::Character(keycode::enter)};
        case PcKey::escape:
            // Esc was no key of the Alt state: the BIOS ignored Alt+Esc.
            return held.alt ? std::nullopt : std::optional{Key::Character(keycode::escape)};
        case PcKey::backspace:
            return held.alt ? Key::Extended(scancode::altBackspace)
                            : Key::Character(keycode::backspace);
        case PcKey::tab:
            return held.shift ? Key::Extended(scancode::shiftTab) : Key::Character(keycode::tab);
        case PcKey::pauseBreak:
            // The BIOS puts code 0 with scan code 0 into the buffer for Ctrl+Break.
            return held.ctrl ? std::optional{Key::Extended(0)} : std::nullopt;
        case PcKey::f11:
            return Key::Extended(scancode::f11);
        case PcKey::f12:
            return Key::Extended(scancode::f12);
        default:
            break;
    }
    if (TypesNoText(key)) {
        // The function keys and the cursor block report their make codes.
        return Key::Extended(MakeCode(key));
    }
    // The BIOS tried the Alt state before the Ctrl state: Ctrl+Alt with a key is Alt with it, or
    // nothing for a key the Alt state did not have.
    if (held.alt) {
        return AltChord(key);
    }
    if (held.ctrl) {
        if (IsLetter(key)) {
            const char letter = usLayout[MakeCode(key)];
            return Key::Character(static_cast<std::uint8_t>(letter - 'a' + 1));
        }
        return CtrlSymbol(key);
    }
    return std::nullopt;
}

std::optional<PcKey> KeyTyping(char c) {
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == '\0') {
        return std::nullopt;
    }
    const std::size_t at = usLayout.find(lower);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return static_cast<PcKey>(at);
}

bool HostKeeps(KeyHost host, PcKey key, Held held) {
    switch (host) {
        case KeyHost::window:
            return key == PcKey::f11 || (key == PcKey::enter && held.alt);
        case KeyHost::browser:
            break;
    }
    if (key == PcKey::pauseBreak && held.ctrl) {
        return false;
    }
    if (held.host || (held.ctrl && (held.shift || held.alt))) {
        return true;
    }
    if (TypesNoText(key) && (held.ctrl || held.alt)) {
        return true;
    }
    if (held.ctrl && (!IsLetter(key) || key == PcKey::r || key == PcKey::l)) {
        return true;
    }
    if (held.alt && key == PcKey::d) {
        return true;
    }
    return key == PcKey::f5 || key == PcKey::f6 || key == PcKey::f11 || key == PcKey::f12;
}

}  // namespace noughts
