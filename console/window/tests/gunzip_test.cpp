// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/gunzip.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace noughts {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `data` packed by zlib as gzip (windowBits 16 + 15), the way gzip(1) writes it.
Bytes Gzip(const Bytes& data) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8,
                           Z_DEFAULT_STRATEGY),
              Z_OK);
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Bytes that do not pack to nothing, so that the stream spans several of the reader's chunks.
Bytes Sample(std::size_t size) {
    Bytes data(size);
    std::uint32_t x = 12345;
    for (auto& byte : data) {
        x = x * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(x >> 24);
    }
    return data;
}

std::string ErrorOf(const std::variant<Bytes, std::string>& result) {
    const auto* error = std::get_if<std::string>(&result);
    return error != nullptr
               ? *error
               : "(unpacked " + std::to_string(std::get<Bytes>(result).size()) + " bytes)";
}

TEST(Gunzip, UnpacksWhatGzipPacked) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{5150}, std::size_t{100'000}}) {
        const Bytes data = Sample(size);
        const auto result = Gunzip(Gzip(data), 1 << 20);
        ASSERT_TRUE(std::holds_alternative<Bytes>(result)) << size << ": " << ErrorOf(result);
        EXPECT_EQ(std::get<Bytes>(result), data) << size;
    }
}

TEST(Gunzip, TheLimitHoldsExactly) {
    const Bytes packed = Gzip(Sample(40'000));
    EXPECT_TRUE(std::holds_alternative<Bytes>(Gunzip(packed, 40'000)));
    EXPECT_EQ(ErrorOf(Gunzip(packed, 39'999)), "the data unpacks to more than 39999 bytes");
    // A small file that unpacks to far more than it holds is refused at the limit.
    const Bytes bomb = Gzip(Bytes(50'000'000, 0));
    EXPECT_LT(bomb.size(), 100'000u);
    EXPECT_EQ(ErrorOf(Gunzip(bomb, 1 << 20)), "the data unpacks to more than 1048576 bytes");
}

TEST(Gunzip, RefusesWhatIsNoIntactGzipData) {
    const Bytes packed = Gzip(Sample(5150));
    EXPECT_EQ(ErrorOf(Gunzip(Bytes{}, 1 << 20)), "not gzip data");
    EXPECT_EQ(ErrorOf(Gunzip(Sample(5150), 1 << 20)), "not gzip data");
    // The font's own format, unpacked: PSF1's magic.
    EXPECT_EQ(ErrorOf(Gunzip(Bytes{0x36, 0x04, 0x02, 0x10}, 1 << 20)), "not gzip data");

    // Cut anywhere: after the magic, in the header, in the data, in the CRC or the length.
    for (const std::size_t length : {std::size_t{2}, std::size_t{9}, packed.size() / 2,
                                     packed.size() - 6, packed.size() - 1}) {
        const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(ErrorOf(Gunzip(cut, 1 << 20)), "the packed data is cut short") << length;
    }

    struct Damage {
        const char* where;
        std::size_t at;
    };
    for (const Damage damage :
         {Damage{"compression method", 2}, Damage{"CRC-32", packed.size() - 8},
          Damage{"length", packed.size() - 2}}) {
        Bytes damaged = packed;
        damaged[damage.at] ^= 0x01;
        EXPECT_EQ(ErrorOf(Gunzip(damaged, 1 << 20)), "the packed data is damaged") << damage.where;
    }
    // Damage in the packed data itself is found by the inflater or by the CRC, whichever
    // comes first: what comes out is the original or nothing (a flipped bit may fall on the
    // padding of a stored block, which carries nothing).
    const Bytes original = Sample(5150);
    int refused = 0;
    for (std::size_t at = 10; at < packed.size() - 8; at += 97) {
        Bytes damaged = packed;
        damaged[at] ^= 0x10;
        const auto result = Gunzip(damaged, 1 << 20);
        if (const auto* unpacked = std::get_if<Bytes>(&result)) {
            EXPECT_EQ(*unpacked, original) << at;
        } else {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace noughts
