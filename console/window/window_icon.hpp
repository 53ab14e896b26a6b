// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>

namespace noughts {

// The game's icon, as the program carries it for its window: a PNG file rendered from the
// installed SVG icon at build time.
std::span<const std::uint8_t> WindowIconPng();

}  // namespace noughts
