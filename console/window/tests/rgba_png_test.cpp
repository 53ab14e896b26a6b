// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/rgba_png.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/window/window_icon.hpp"

namespace noughts {
namespace {

// Tests the decoder on the program's own window icon, first intact and then spoiled in several
// ways. Pixel packs the four bytes of one pixel into a number with red on top and alpha lowest, so
// colours can be compared as 0xRRGGBBAA. It does not check its coordinates, so the size is
// asserted before any pixel is read.
std::uint32_t Pixel(const RgbaImage& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                            static_cast<std::size_t>(x)) *
                           4;
    return (std::uint32_t{image.rgba[at]} << 24) | (std::uint32_t{image.rgba[at + 1]} << 16) |
           (std::uint32_t{image.rgba[at + 2]} << 8) | std::uint32_t{image.rgba[at + 3]};
}

TEST(RgbaPng, TheCarriedIconDecodesToTheDrawingsColoursAndItsSymmetry) {
    const auto icon = DecodeRgbaPng(WindowIconPng());
    ASSERT_TRUE(icon);
    ASSERT_EQ(icon->width, 64);
    ASSERT_EQ(icon->height, 64);
    EXPECT_EQ(Pixel(*icon, 0, 0) & 0xFF, 0u) << "outside the rounded square: transparent";
    EXPECT_EQ(Pixel(*icon, 5, 32), 0xAA5500FFu) << "the brown background";
    EXPECT_EQ(Pixel(*icon, 32, 32), 0x55FFFFFFu) << "the middle cross, light cyan";
    EXPECT_EQ(Pixel(*icon, 24, 32), 0x55FF55FFu) << "a grid line, light green";
    // The drawing is its own mirror image across the diagonal from the top left, but for the
    // rasteriser's rounding of its soft edges; a row unfiltered wrongly breaks that.
    for (int y = 0; y < icon->height; ++y) {
        // Stopping at x < y visits each mirrored pair once and leaves out the diagonal, which
        // mirrors onto itself.
        for (int x = 0; x < y; ++x) {
            const std::uint32_t a = Pixel(*icon, x, y);
            const std::uint32_t b = Pixel(*icon, y, x);
            // Channels are compared one by one, since a small difference in red would be huge in
            // the packed number.
            for (int shift = 0; shift < 32; shift += 8) {
                const int difference =
                    static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                ASSERT_LE(std::abs(difference), 8) << x << ", " << y << ": " << std::hex << a
                                                   << " against " << b;
            }
        }
    }
}

TEST(RgbaPng, DataThatIsNoRgbaPngOrIsCutShortGivesNothing) {
    const std::span<const std::uint8_t> png = WindowIconPng();
    const std::vector<std::uint8_t> whole(png.begin(), png.end());
    // Half of the file still has a valid signature, so the refusal has to come from what follows
    // it.
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    EXPECT_FALSE(DecodeRgbaPng(cut));
    std::vector<std::uint8_t> grey = whole;
    // The signature takes 8 bytes, the chunk's length and type another 8, and the colour type is
    // byte 9 of the data: offset 25. The chunk's checksum no longer fits, but the decoder does not
    // look at it.
    grey[8 + 8 + 9] = 0;  // the header's colour type: greyscale
    EXPECT_FALSE(DecodeRgbaPng(grey));
    // The signature alone passes the first check and fails for want of a chunk.
    EXPECT_FALSE(DecodeRgbaPng(std::vector<std::uint8_t>(whole.begin(), whole.begin() + 8)));
    EXPECT_FALSE(DecodeRgbaPng({}));
}

}  // namespace
}  // namespace noughts
