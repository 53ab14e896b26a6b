// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>

#include "console/key.hpp"

namespace noughts {

// A key of the PC keyboard by its place, numbered by its make code in scan code set 1: the
// code the keyboard sent, which the BIOS also reported for Alt with a letter. This is the one
// keyboard of the program: each front end maps only its own events onto these keys (the
// terminal its escape sequences and the characters that stand for chords, the window SDL's key
// codes, the page the DOM's key names and codes), and BiosKey says what the PC gave for them.
// The keypad's keys without Num Lock are the cursor block's, as on the PC.
enum class PcKey : std::uint8_t {
    escape = 0x01,
    digit1 = 0x02, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9, digit0,
    minus = 0x0C,
    equals = 0x0D,
    backspace = 0x0E,
    tab = 0x0F,
    q = 0x10, w, e, r, t, y, u, i, o, p,
    bracketLeft = 0x1A,
    bracketRight = 0x1B,
    enter = 0x1C,
    a = 0x1E, s, d, f, g, h, j, k, l,
    backslash = 0x2B,
    z = 0x2C, x, c, v, b, n, m,
    f1 = 0x3B, f2, f3, f4, f5, f6, f7, f8, f9, f10,
    pauseBreak = 0x46,  // Ctrl with it is the break
    home = 0x47,
    up = 0x48,
    pageUp = 0x49,
    left = 0x4B,
    right = 0x4D,
    end = 0x4F,
    down = 0x50,
    pageDown = 0x51,
    insert = 0x52,
    del = 0x53,
    f11 = 0x57,
    f12 = 0x58,
};

// The modifiers held with a key. `alt` is the PC's Alt: a front end that tells AltGr apart
// reports it as no modifier, since it types characters of its own. `host` is the host's own
// modifier (Meta, Super, Cmd), which the PC did not have.
struct Held {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool host = false;
};

// What the BIOS put into the keyboard buffer for `key` pressed with `held`, for the keys and
// chords that type no text: Enter, Backspace, Tab, Esc, the cursor block and the function keys
// (Shift, Ctrl and Alt make no difference to them, but for Shift+Tab and Alt+Backspace), Ctrl
// with a letter (codes 1 to 26), with 2 (the NUL key, scan code 3), with 6, -, [, \ and ], Alt
// with a letter (its scan code), with a digit, - or = (scan codes 120 to 131), and Ctrl+Break
// (code 0 with scan code 0). Alt comes before Ctrl, as in the BIOS: Ctrl+Alt with a key is Alt
// with it. nullopt for a key that types its text (a letter, a digit) or that gives nothing
// (Pause, Alt+Enter, Alt+Esc, Alt or Ctrl+Alt with a key the Alt state lacks).
std::optional<Key> BiosKey(PcKey key, Held held);

// The key that types `c` on the PC's US layout (a letter of either case, a digit, - = [ \ ]),
// for a front end that learns of a chord only from the character it came with (the terminal's
// Esc before a character for Alt).
std::optional<PcKey> KeyTyping(char c);

// The front ends whose host keeps keys of its own.
enum class KeyHost : std::uint8_t {
    window,   // the window's full-screen switch
    browser,  // the browser's own keys
};

// Whether `host` keeps `key` with `held` for itself, so that the game never sees it:
// - the window: F11 and Alt+Enter switch full screen;
// - the browser: everything with the host's modifier, Ctrl+Shift or Ctrl+Alt; Ctrl or Alt with
//   a key that types no text (tabs, history, Alt+F4); Ctrl with anything but a letter (zoom,
//   tabs by number); reloading (F5, Ctrl+R), the address bar (Ctrl+L, Alt+D, F6), full screen
//   (F11) and the developer tools (F12). Ctrl+Break stays the game's.
bool HostKeeps(KeyHost host, PcKey key, Held held);

}  // namespace noughts
