// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace noughts {

// An image of `width` x `height` pixels, four bytes each (red, green, blue, alpha), row by
// row from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The pixels of a PNG file of 8-bit RGBA without interlacing, the kind that rsvg-convert
// writes; nullopt for any other PNG, or for data that is damaged. The file's checksums are
// not checked: the program reads only the one it carries.
std::optional<RgbaImage> DecodeRgbaPng(std::span<const std::uint8_t> file);

}  // namespace noughts
