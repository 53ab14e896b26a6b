// SPDX-License-Identifier: GPL-2.0-or-later

// The window's console font loader fed arbitrary bytes, as a damaged or foreign font file
// would hold them: zlib's gunzip with the size limit, then the PSF1 reader. It must never
// crash; a font it accepts must paint a whole screen of every code.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "console/window/console_font.hpp"
#include "fuzz/paint_every_code.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = noughts::ConsoleFontFromGzip(std::span{data, size});
    const auto* font = std::get_if<noughts::Font8x16>(&result);
    if (font == nullptr) {
        return 0;
    }
    noughts::fuzz::PaintEveryCode(*font);
    return 0;
}
