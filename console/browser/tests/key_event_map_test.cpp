// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/key_event_map.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace noughts {

// Tables of browser key events with the meaning that MapKeyEvent must give each: a key, an event
// left to the browser, or a refusal. Each test passes its rows to Check, which compares them one
// by one. Together the tables fix which part of an event decides: the text for plain and AltGr
// typing, the key's position for Ctrl and Alt with letters. This operator stands outside the
// unnamed namespace so that GoogleTest finds it and can print a meaning when a row fails.
std::ostream& operator<<(std::ostream& out, const KeyEventMeaning& meaning) {
    switch (meaning.kind) {
        case KeyEventMeaning::Kind::browser:
            return out << "browser";
        case KeyEventMeaning::Kind::reject:
            return out << "reject";
        case KeyEventMeaning::Kind::key:
            break;
    }
    // As ints the codes print as numbers; as a character, code 13 would put a carriage return into
    // the message.
    return out << "key " << int{meaning.key.code} << "/" << int{meaning.key.scan};
}

namespace {

using namespace key_modifier;

constexpr KeyEventMeaning Char(std::uint8_t code) {
    return KeyEventMeaning::Of(Key::Character(code));
}
constexpr KeyEventMeaning Scan(std::uint8_t scan) {
    return KeyEventMeaning::Of(Key::Extended(scan));
}
// The two answers that carry no key. The tables expect `browser` for shortcuts, bare modifiers and
// unnamed events, and `reject` for typed text that has no key to give, such as €.
constexpr KeyEventMeaning browser = KeyEventMeaning::Browser();
constexpr KeyEventMeaning reject = KeyEventMeaning::Reject();

// One row: `key` is the text typed, in UTF-8, or the key's name; `code` is the physical key,
// whatever the layout; `modifiers` is key_modifier bits joined with |, or 0.
struct EventCase {
    const char* key;
    const char* code;
    unsigned modifiers;
    KeyEventMeaning meaning;
};

void Check(std::initializer_list<EventCase> cases) {
    for (const EventCase& c : cases) {
        // Every row fails on this same line, so the message names the event. EXPECT, unlike
        // ASSERT, lets the rows after a wrong one run too.
        EXPECT_EQ(MapKeyEvent(c.key, c.code, c.modifiers), c.meaning)
            << "key " << c.key << ", code " << c.code << ", modifiers " << c.modifiers;
    }
}

TEST(KeyEventMap, NamedKeysGiveThePcCharactersAndScanCodes) {
    // The name in `key` decides here, not `code`: both Enter keys give 13, and Numpad4 reporting
    // ArrowLeft gives the arrow's 75. Tab is the one key here that Shift changes, from character 9
    // to scan code 15.
    Check({
        {"Enter", "Enter", 0, Char(13)},
        {"Enter", "NumpadEnter", 0, Char(13)},
        {"Tab", "Tab", 0, Char(9)},
        {"Tab", "Tab", shift, Scan(15)},
        {"Backspace", "Backspace", 0, Char(8)},
        {"Escape", "Escape", 0, Char(27)},
        {"ArrowUp", "ArrowUp", 0, Scan(72)},
        {"ArrowDown", "ArrowDown", 0, Scan(80)},
        {"ArrowLeft", "ArrowLeft", 0, Scan(75)},
        {"ArrowRight", "ArrowRight", 0, Scan(77)},
        {"ArrowLeft", "Numpad4", 0, Scan(75)},  // the keypad without Num Lock
        {"Home", "Home", 0, Scan(71)},
        {"End", "End", 0, Scan(79)},
        {"PageUp", "PageUp", 0, Scan(73)},
        {"PageDown", "PageDown", 0, Scan(81)},
        {"Insert", "Insert", 0, Scan(82)},
        {"Delete", "Delete", 0, Scan(83)},
        {"F1", "F1", 0, Scan(59)},
        {"F4", "F4", 0, Scan(62)},
        {"F10", "F10", 0, Scan(68)},
        {"Home", "Home", shift, Scan(71)},  // Shift makes no difference to the named keys
    });
}

TEST(KeyEventMap, TypedCharactersGiveTheirCodePage437Codes) {
    // The typed text decides: Digit2 gives é, two bytes in UTF-8 but the single code 0x82. With
    // altGraph set, the Ctrl and Alt bits beside it do not make the event a shortcut.
    Check({
        {"5", "Digit5", 0, Char('5')},
        {"5", "Numpad5", 0, Char('5')},
        {"x", "KeyX", 0, Char('x')},
        {"X", "KeyX", shift, Char('X')},
        {" ", "Space", 0, Char(' ')},
        {"\"", "Quote", shift, Char('"')},
        {"~", "Backquote", shift, Char('~')},
        {"\xC3\xA9", "Digit2", 0, Char(0x82)},            // é on a French keyboard
        {"\xC2\xA3", "Digit3", shift, Char(0x9C)},        // £
        {"\xC3\x9F", "Minus", 0, Char(0xE1)},             // ß, which shares the PC's β
        {"@", "KeyQ", ctrl | alt | altGraph, Char('@')},  // AltGr as Windows reports it
        {"@", "KeyQ", altGraph, Char('@')},
        {"\xE2\x82\xAC", "KeyE", altGraph, reject},  // € has no code page 437 code
        {"\xE4\xB8\xAD", "KeyZ", 0, reject},         // a CJK character
        {"\xE2\x98\xBA", "KeyA", 0, reject},         // ☺, the PC's picture of code 1, is no key
    });
}

TEST(KeyEventMap, CtrlAndAltGoByTheKeysPosition) {
    // Ctrl gives a letter's place in the alphabet, so C is 3 and Z is 26. Alt gives a scan code
    // that runs along the keyboard row: Q is 16 and P, nine keys on, is 25.
    Check({
        {"c", "KeyC", ctrl, Char(3)},  // the break key
        {"C", "KeyC", ctrl, Char(3)},
        {"\xD1\x81", "KeyC", ctrl, Char(3)},  // Cyrillic с on the same key
        {"a", "KeyA", ctrl, Char(1)},
        {"z", "KeyZ", ctrl, Char(26)},
        {"q", "KeyQ", alt, Scan(16)},
        {"p", "KeyP", alt, Scan(25)},
        {"a", "KeyA", alt, Scan(30)},
        {"l", "KeyL", alt, Scan(38)},
        {"z", "KeyZ", alt, Scan(44)},
        {"m", "KeyM", alt, Scan(50)},
        {"\xC5\x93", "KeyQ", alt, Scan(16)},  // œ, what a Mac types for Alt+Q
        {"1", "Digit1", alt, Scan(120)},
        {"9", "Digit9", alt, Scan(128)},
        {"0", "Digit0", alt, Scan(129)},
        {"-", "Minus", alt, Scan(130)},
        {"=", "Equal", alt, Scan(131)},
        {"Cancel", "Pause", ctrl, Scan(0)},  // Ctrl+Break, as Windows names it
        {"Pause", "Pause", ctrl, Scan(0)},
    });
}

TEST(KeyEventMap, TheBrowserKeepsItsOwnKeys) {
    // Several rows differ from a mapped one only in the modifiers or the letter: Ctrl+C is a key
    // but Ctrl+R is not, Ctrl+Pause is but Pause alone is not, and Ctrl+Alt+Q without altGraph is
    // no typed character.
    Check({
        {"F5", "F5", 0, browser},  // reload
        {"r", "KeyR", ctrl, browser},
        {"l", "KeyL", ctrl, browser},  // the address bar
        {"d", "KeyD", alt, browser},
        {"F6", "F6", 0, browser},
        {"F11", "F11", 0, browser},  // full screen
        {"F12", "F12", 0, browser},  // developer tools
        {"I", "KeyI", ctrl | shift, browser},
        {"c", "KeyC", meta, browser},
        {"ArrowLeft", "ArrowLeft", alt, browser},  // history
        {"Tab", "Tab", ctrl, browser},             // tabs
        {"PageDown", "PageDown", ctrl, browser},
        {"F4", "F4", alt, browser},
        {"+", "Equal", ctrl, browser},  // zoom
        {"0", "Digit0", ctrl, browser},
        {",", "Comma", alt, browser},
        {"q", "KeyQ", ctrl | alt, browser},
        {"Pause", "Pause", 0, browser},
        {"Shift", "ShiftLeft", shift, browser},
        {"Control", "ControlLeft", ctrl, browser},
        {"Dead", "BracketLeft", 0, browser},
        {"Process", "KeyA", 0, browser},  // an input method at work
        {"Unidentified", "", 0, browser},
        {"AudioVolumeUp", "AudioVolumeUp", 0, browser},
        {"", "", 0, browser},
    });
}

}  // namespace
}  // namespace noughts
