// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace noughts::colour {

// Colour numbers of the PC's 16-colour text palette that the game uses. A foreground plus
// `blink` is the same colour blinking.
inline constexpr int red = 4;
inline constexpr int green = 2;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int lightGreen = 10;
inline constexpr int lightCyan = 11;
inline constexpr int lightRed = 12;
inline constexpr int lightMagenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;
inline constexpr int blink = 16;

}  // namespace noughts::colour
