// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "console/textmode/psf_font.hpp"

namespace noughts {

// The 8 x 16 code page 437 font of the PC's colour text mode, as Debian's console-data package
// ships it among the Linux console's fonts: a gzipped PSF1 file. The window reads it at start;
// the program carries no copy of its own.
inline constexpr const char* consoleFontPath = "/usr/share/consolefonts/default8x16.psf.gz";
inline constexpr const char* consoleFontPackage = "console-data";

// The font from the bytes of a gzipped PSF1 file, or what is wrong with them.
std::variant<Font8x16, std::string> ConsoleFontFromGzip(std::span<const std::uint8_t> file);

// Reads the font file at `path`. Throws std::runtime_error with a one-line message that names
// the file and the package when the file is missing, unreadable or no usable font.
Font8x16 LoadConsoleFont(const char* path = consoleFontPath);

}  // namespace noughts
