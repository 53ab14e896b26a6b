// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <array>
#include <cassert>
#include <cstdint>

namespace noughts {

// The sixteen colours of the PC's colour text mode as the display adapter's palette showed
// them, 0xRRGGBB. Colour 6 is brown, not dark yellow: the adapter halved its green.
inline constexpr std::array<std::uint32_t, 16> textModePalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr std::uint32_t PaletteRgb(int colour) {
    assert(colour >= 0 && colour < 16);
    return textModePalette[static_cast<std::size_t>(colour)];
}

}  // namespace noughts
