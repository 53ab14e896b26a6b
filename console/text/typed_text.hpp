// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "console/key.hpp"

namespace noughts {

// The key of a typed character: its code page 437 character key, or nullopt for a character
// that the PC had no key for, U+FFFD of malformed text among them (the front end answers it
// with the alert, as the PC's keyboard buffer beeped at a key it could not take). The pictures
// that code page 437 shows for the control codes stand for keys such as Ctrl+C, never for
// typed characters, and are refused like the rest.
std::optional<Key> TypedCharacter(char32_t character);

// The keys of text typed into a window or a page, which window systems and browsers hand over
// as UTF-8: one entry per character, as TypedCharacter gives it.
std::vector<std::optional<Key>> TypedText(std::string_view utf8);

}  // namespace noughts
