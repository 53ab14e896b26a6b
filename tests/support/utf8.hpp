// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

namespace noughts::test {

// The UTF-8 bytes of one Unicode character.
std::string Utf8(char32_t character);

}  // namespace noughts::test
