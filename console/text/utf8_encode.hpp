// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>

namespace noughts {

// The UTF-8 bytes of one Unicode character, as the page's screen-reader text and the tests
// write code page 437's glyphs.
std::string EncodeUtf8(char32_t character);

}  // namespace noughts
