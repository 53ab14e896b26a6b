// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/rgba_png.hpp"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace noughts {

namespace {

// Decodes a PNG held in memory into rows of RGBA bytes. DecodeRgbaPng walks the chunks after the
// signature, takes the size from the header chunk and joins the packed data, stopping at the end
// chunk. Only then does it inflate the joined data into a buffer sized from the header, and
// Unfilter turns that into pixels, with Paeth as one of its predictors. The order matters: the
// header sets how many bytes the inflated data must have and where each row begins. A failed check
// at any stage gives nullopt, so a half-decoded image is not returned.
constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int bytesPerPixel = 4;
// A window icon is small; the limit keeps a damaged size from asking for gigabytes.
constexpr std::uint32_t maxSide = 1024;

// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a first byte of 0x80
// or more would be shifted into the sign bit. The bytes 00 00 00 40 give 64.
std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// Picks the neighbour nearest to left + up - upLeft. With 10, 20 and 15 the estimate is 15, the
// distances are 5, 5 and 0, and upLeft wins. Ties must go to left, then up, as the encoder chose
// them, or the decoded bytes drift.
std::uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<std::uint8_t>(left);
    }
    return static_cast<std::uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Undoes the filter of each row (PNG's five filter types), in place; false for an unknown one.
bool Unfilter(const std::vector<std::uint8_t>& filtered, int width, int height,
              std::vector<std::uint8_t>& rgba) {
    const std::size_t stride = static_cast<std::size_t>(width) * bytesPerPixel;
    rgba.assign(stride * static_cast<std::size_t>(height), 0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        // A filtered row is one byte longer than a pixel row, since its filter type comes first;
        // hence stride + 1 here and plain stride for the output.
        const std::uint8_t filter = filtered[y * (stride + 1)];
        const std::uint8_t* in = &filtered[y * (stride + 1) + 1];
        std::uint8_t* out = &rgba[y * stride];
        // The row above is read from the output, already restored, because the predictions rest on
        // restored bytes and not on filtered ones. Rows must therefore be handled from the top
        // down.
        const std::uint8_t* above = y == 0 ? nullptr : out - stride;
        for (std::size_t x = 0; x < stride; ++x) {
            // The left neighbour is the same channel of the previous pixel, four bytes back;
            // outside the image it counts as 0.
            const int left = x >= bytesPerPixel ? out[x - bytesPerPixel] : 0;
            const int up = above != nullptr ? above[x] : 0;
            const int upLeft = above != nullptr && x >= bytesPerPixel ? above[x - bytesPerPixel] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    predicted = left;
                    break;
                case 2:
                    predicted = up;
                    break;
                case 3:
                    // The sum is an int and does not wrap at 256: 200 and 100 average to 150.
                    predicted = (left + up) / 2;
                    break;
                case 4:
                    predicted = Paeth(left, up, upLeft);
                    break;
                default:
                    return false;
            }
            // The cast keeps the sum modulo 256, as the filters require: 250 + 10 gives 4.
            out[x] = static_cast<std::uint8_t>(in[x] + predicted);
        }
    }
    return true;
}

}  // namespace

std::optional<RgbaImage> DecodeRgbaPng(std::span<const std::uint8_t> file) {
    if (file.size() < signature.size() ||
        std::memcmp(file.data(), signature.data(), signature.size()) != 0) {
        return std::nullopt;
    }
    RgbaImage image;
    std::vector<std::uint8_t> packed;
    std::size_t at = signature.size();
    bool headerSeen = false;
    for (;;) {
        constexpr std::size_t lengthAndType = 8;
        constexpr std::size_t checksum = 4;
        // `at` never passes the end of the file, so this subtraction cannot wrap; a file that ends
        // without IEND stops here.
        if (file.size() - at < lengthAndType) {
            return std::nullopt;
        }
        const std::uint32_t length = BigEndian32(&file[at]);
        const std::span<const std::uint8_t> type = file.subspan(at + 4, 4);
        if (file.size() - at - lengthAndType < std::size_t{length} + checksum) {
            return std::nullopt;
        }
        const std::span<const std::uint8_t> data = file.subspan(at + lengthAndType, length);
        // Moves on to the next chunk before this one is handled; `type` and `data` still view the
        // current one.
        at += lengthAndType + length + checksum;
        const auto is = [&type](const char* name) {
            return std::memcmp(type.data(), name, 4) == 0;
        };
        if (is("IHDR")) {
            // Width, height, 8 bits a sample, colour type 6 (RGBA), deflate, the standard
            // filters, no interlacing.
            constexpr std::size_t headerBytes = 13;
            if (data.size() != headerBytes || data[8] != 8 || data[9] != 6 || data[10] != 0 ||
                data[11] != 0 || data[12] != 0) {
                return std::nullopt;
            }
            const std::uint32_t width = BigEndian32(&data[0]);
            const std::uint32_t height = BigEndian32(&data[4]);
            if (width == 0 || height == 0 || width > maxSide || height > maxSide) {
                return std::nullopt;
            }
            image.width = static_cast<int>(width);
            image.height = static_cast<int>(height);
            headerSeen = true;
        } else if (is("IDAT")) {
            // One zlib stream may be split over several IDAT chunks at any byte, so the pieces are
            // joined before inflating.
            packed.insert(packed.end(), data.begin(), data.end());
        } else if (is("IEND")) {
            break;
        }
    }
    if (!headerSeen) {
        return std::nullopt;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * bytesPerPixel + 1;
    std::vector<std::uint8_t> filtered(rowBytes * static_cast<std::size_t>(image.height));
    uLongf unpacked = static_cast<uLongf>(filtered.size());
    // `unpacked` goes in as the room available and comes out as the bytes written. Too much data
    // makes uncompress fail, and too little shows in the size comparison. An image of 64 x 64
    // needs 64 * 257 = 16448 bytes.
    if (uncompress(filtered.data(), &unpacked, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        unpacked != filtered.size()) {
        return std::nullopt;
    }
    if (!Unfilter(filtered, image.width, image.height, image.rgba)) {
        return std::nullopt;
    }
    return image;
}

}  // namespace noughts
