# SPDX-License-Identifier: GPL-2.0-or-later
# Writes OUTPUT, a C++ file that defines WindowIconPng() as the bytes of the file INPUT.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}" "// Made at build time from the game's icon.
#include \"console/window/window_icon.hpp\"

namespace noughts {

namespace {

constexpr std::uint8_t iconPng[] = {${bytes}};

}  // namespace

std::span<const std::uint8_t> WindowIconPng() {
    return iconPng;
}

}  // namespace noughts
")
