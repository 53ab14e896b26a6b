// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string_view>

namespace noughts::test {

// The strength prompt as the game must show it, in code page 437: its last character, 175,
// is the "»". The game writes it from its table of strengths; the tests hold it as it reads.
inline constexpr std::string_view strengthPrompt =
    "Choose level (1=Weak,2=Medium,3=Unbeatable) \xAF";

}  // namespace noughts::test
