// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/key_map.hpp"

#include <optional>

#include "console/pc_keyboard.hpp"

namespace noughts {

namespace {

struct SdlKey {
    SDL_Keycode sdl;
    PcKey pc;
};

// The keys that have a name rather than a character. The keypad without Num Lock is the PC's
// cursor block, as its keys were the same; with Num Lock it types digits, as text.
// clang-format off
constexpr SdlKey namedKeys[] = {
    {SDLK_RETURN,    PcKey::enter},     {SDLK_KP_ENTER,  PcKey::enter},
    {SDLK_BACKSPACE, PcKey::backspace}, {SDLK_TAB,       PcKey::tab},
    {SDLK_ESCAPE,    PcKey::escape},    {SDLK_PAUSE,     PcKey::pauseBreak},
    {SDLK_UP,        PcKey::up},        {SDLK_DOWN,      PcKey::down},
    {SDLK_LEFT,      PcKey::left},      {SDLK_RIGHT,     PcKey::right},
    {SDLK_HOME,      PcKey::home},      {SDLK_END,       PcKey::end},
    {SDLK_PAGEUP,    PcKey::pageUp},    {SDLK_PAGEDOWN,  PcKey::pageDown},
    {SDLK_INSERT,    PcKey::insert},    {SDLK_DELETE,    PcKey::del},
    {SDLK_F1,  PcKey::f1},  {SDLK_F2,  PcKey::f2},  {SDLK_F3,  PcKey::f3},  {SDLK_F4,  PcKey::f4},
    {SDLK_F5,  PcKey::f5},  {SDLK_F6,  PcKey::f6},  {SDLK_F7,  PcKey::f7},  {SDLK_F8,  PcKey::f8},
    {SDLK_F9,  PcKey::f9},  {SDLK_F10, PcKey::f10}, {SDLK_F11, PcKey::f11}, {SDLK_F12, PcKey::f12},
};
constexpr SdlKey keypadCursorKeys[] = {
    {SDLK_KP_8, PcKey::up},      {SDLK_KP_2, PcKey::down},     {SDLK_KP_4, PcKey::left},
    {SDLK_KP_6, PcKey::right},   {SDLK_KP_7, PcKey::home},     {SDLK_KP_1, PcKey::end},
    {SDLK_KP_9, PcKey::pageUp},  {SDLK_KP_3, PcKey::pageDown}, {SDLK_KP_0, PcKey::insert},
    {SDLK_KP_PERIOD, PcKey::del},
};
// clang-format on

template <std::size_t size>
std::optional<PcKey> Find(const SdlKey (&table)[size], SDL_Keycode key) {
    for (const SdlKey& row : table) {
        if (row.sdl == key) {
            return row.pc;
        }
    }
    return std::nullopt;
}

// SDL names the keys that type characters by the character of the keyboard's layout; each is
// the PC key that types it on the PC's layout.
std::optional<PcKey> PcKeyOf(SDL_Keycode key, std::uint16_t modifiers) {
    if (const auto named = Find(namedKeys, key)) {
        return named;
    }
    if ((modifiers & KMOD_NUM) == 0) {
        if (const auto cursor = Find(keypadCursorKeys, key)) {
            return cursor;
        }
    }
    if (key >= 0x20 && key < 0x7F) {
        return KeyTyping(static_cast<char>(key));
    }
    return std::nullopt;
}

}  // namespace

KeyAction ActionForKey(SDL_Keycode key, std::uint16_t modifiers) {
    const std::optional<PcKey> pc = PcKeyOf(key, modifiers);
    if (!pc) {
        return {};
    }
    // AltGr with Enter types nothing, so for the window's own keys either Alt counts.
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    if (HostKeeps(KeyHost::window, *pc, Held{shift, ctrl, (modifiers & KMOD_ALT) != 0, false})) {
        return KeyAction{KeyAction::Kind::toggleFullScreen, Key{}, false};
    }
    const Held held{shift, ctrl, (modifiers & KMOD_LALT) != 0, false};
    const std::optional<Key> typed = BiosKey(*pc, held);
    if (!typed) {
        return {};
    }
    // SDL types the character of an Alt chord as well; the chord is the key.
    const bool typesText = key >= 0x20 && key < 0x7F;
    return KeyAction{KeyAction::Kind::key, *typed, held.alt && typesText};
}

}  // namespace noughts
