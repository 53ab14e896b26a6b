// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/browser/key_event_map.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "console/pc_keyboard.hpp"
#include "console/text/typed_text.hpp"
#include "console/text/utf8_decode.hpp"

namespace noughts {

namespace {

struct NamedKey {
    std::string_view name;  // the keydown event's `key`
    PcKey key;
};

// The keys of the PC keyboard that have a name rather than a character, by the event's `key`,
// which follows Num Lock on the keypad.
// clang-format off
constexpr std::array<NamedKey, 28> namedKeys = {{
    {"Enter",      PcKey::enter},      {"Tab",       PcKey::tab},
    {"Backspace",  PcKey::backspace},  {"Escape",    PcKey::escape},
    {"ArrowUp",    PcKey::up},         {"ArrowDown", PcKey::down},
    {"ArrowLeft",  PcKey::left},       {"ArrowRight", PcKey::right},
    {"Home",       PcKey::home},       {"End",       PcKey::end},
    {"PageUp",     PcKey::pageUp},     {"PageDown",  PcKey::pageDown},
    {"Insert",     PcKey::insert},     {"Delete",    PcKey::del},
    // Windows names Ctrl+Pause "Cancel"; other systems keep "Pause" with Ctrl held.
    {"Pause",      PcKey::pauseBreak}, {"Cancel",    PcKey::pauseBreak},
    {"F1", PcKey::f1}, {"F2", PcKey::f2}, {"F3", PcKey::f3},   {"F4", PcKey::f4},
    {"F5", PcKey::f5}, {"F6", PcKey::f6}, {"F7", PcKey::f7},   {"F8", PcKey::f8},
    {"F9", PcKey::f9}, {"F10", PcKey::f10}, {"F11", PcKey::f11}, {"F12", PcKey::f12},
}};
// clang-format on

// The keys that type characters, by the event's `code`, the key's place whatever the layout
// prints on it: the Ctrl and Alt chords go by the place, as the PC's scan codes did.
std::optional<PcKey> PlacedKey(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
        return KeyTyping(code[3]);
    }
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        return KeyTyping(code[5]);
    }
    constexpr std::pair<std::string_view, char> symbols[] = {
        {"Minus", '-'},        {"Equal", '='},         {"BracketLeft", '['},
        {"BracketRight", ']'}, {"Backslash", '\\'},
    };
    for (const auto& [name, character] : symbols) {
        if (code == name) {
            return KeyTyping(character);
        }
    }
    return std::nullopt;
}

std::optional<PcKey> PcKeyOf(std::string_view key, std::string_view code) {
    const auto* named = std::find_if(namedKeys.begin(), namedKeys.end(),
                                     [key](const NamedKey& entry) { return entry.name == key; });
    if (named != namedKeys.end()) {
        return named->key;
    }
    return PlacedKey(code);
}

}  // namespace

KeyEventMeaning MapKeyEvent(std::string_view key, std::string_view code, unsigned modifiers) {
    Held held{(modifiers & key_modifier::shift) != 0, (modifiers & key_modifier::ctrl) != 0,
              (modifiers & key_modifier::alt) != 0, (modifiers & key_modifier::meta) != 0};
    // AltGr types a character of its own; Windows reports it as Ctrl+Alt held as well.
    if ((modifiers & key_modifier::altGraph) != 0) {
        held.ctrl = false;
        held.alt = false;
    }
    if (const std::optional<PcKey> pc = PcKeyOf(key, code)) {
        if (HostKeeps(KeyHost::browser, *pc, held)) {
            return KeyEventMeaning::Browser();
        }
        if (const std::optional<Key> bios = BiosKey(*pc, held)) {
            return KeyEventMeaning::Of(*bios);
        }
    }
    // A chord that the PC gave nothing for, and everything else with a name ("Shift", "Dead",
    // "AudioVolumeUp") is no PC key.
    if (held.ctrl || held.alt || held.host || DecodeUtf8(key).size() != 1) {
        return KeyEventMeaning::Browser();
    }
    const std::optional<Key> typed = TypedText(key).front();
    return typed ? KeyEventMeaning::Of(*typed) : KeyEventMeaning::Reject();
}

}  // namespace noughts
