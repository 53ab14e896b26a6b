// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <string_view>

namespace noughts {

// Texts of the game are sequences of 8-bit code page 437 codes, held byte for byte.
using Text = std::string;
using TextView = std::string_view;

// Code page 437 codes that the game's texts use.
namespace cp437 {
inline constexpr char guillemet = '\xAF';       // 175, the prompt's "»"
inline constexpr char blackSquare = '\xFE';     // 254, "■"
inline constexpr char boxVertical = '\xB3';     // 179, "│"
inline constexpr char boxHorizontal = '\xC4';   // 196, "─"
inline constexpr char boxCross = '\xC5';        // 197, "┼"
inline constexpr char boxTopLeft = '\xDA';      // 218, "┌"
inline constexpr char boxTopRight = '\xBF';     // 191, "┐"
inline constexpr char boxBottomLeft = '\xC0';   // 192, "└"
inline constexpr char boxBottomRight = '\xD9';  // 217, "┘"
}  // namespace cp437

}  // namespace noughts
