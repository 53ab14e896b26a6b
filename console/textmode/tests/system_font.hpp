// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "console/textmode/psf_font.hpp"

namespace noughts {

// The console font of Debian's console-data, unpacked by the build (see CMakeLists.txt): the
// tests check the pictures against the very bits the window and the page load.
inline Font8x16 SystemFont() {
    std::ifstream file(NOUGHTS_TEST_FONT, std::ios::binary);
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(file), {}};
    auto result = Font8x16::FromPsf1(data);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << NOUGHTS_TEST_FONT << ": " << *error;
        return Font8x16{};
    }
    return std::get<Font8x16>(result);
}

}  // namespace noughts
