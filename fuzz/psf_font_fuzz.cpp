// SPDX-License-Identifier: GPL-2.0-or-later

// The console font reader fed arbitrary bytes, as a damaged or foreign font file would hold
// them. It must never crash, and must refuse whatever is too short to hold 256 glyphs of 16
// rows; a font it accepts must paint a whole screen of every code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "console/textmode/psf_font.hpp"
#include "fuzz/paint_every_code.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = noughts::Font8x16::FromPsf1(std::span{data, size});
    const auto* font = std::get_if<noughts::Font8x16>(&result);
    if (font == nullptr) {
        return 0;
    }
    if (size < 4 + 256 * 16) {
        std::abort();
    }
    noughts::fuzz::PaintEveryCode(*font);
    return 0;
}
