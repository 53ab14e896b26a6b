// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/gunzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace noughts {

namespace {

// zlib's window bits with 16 added: a gzip wrapper, and nothing else, is accepted.
constexpr int gzipOnly = 16 + MAX_WBITS;
constexpr std::size_t chunkBytes = 16 * 1024;

// Owns the inflate state for the length of one unpacking.
class Inflater {
public:
    Inflater() { ready_ = inflateInit2(&stream_, gzipOnly) == Z_OK; }
    ~Inflater() {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool Ready() const { return ready_; }
    z_stream& Stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

std::string TooLarge(std::size_t maxBytes) {
    return "the data unpacks to more than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

std::variant<std::vector<std::uint8_t>, std::string> Gunzip(std::span<const std::uint8_t> packed,
                                                            std::size_t maxBytes) {
    if (packed.size() > std::numeric_limits<uInt>::max()) {
        return std::string{"the packed data is too large"};
    }
    constexpr std::uint8_t magic0 = 0x1F;
    constexpr std::uint8_t magic1 = 0x8B;
    if (packed.size() < 2 || packed[0] != magic0 || packed[1] != magic1) {
        return std::string{"not gzip data"};
    }
    Inflater inflater;
    if (!inflater.Ready()) {
        return std::string{"zlib could not start"};
    }
    z_stream& stream = inflater.Stream();
    // zlib reads through a pointer to non-const data but never writes to it.
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());

    std::vector<std::uint8_t> out;
    for (;;) {
        if (out.size() > maxBytes) {
            return TooLarge(maxBytes);
        }
        // One byte beyond the limit is room enough to notice that it is exceeded.
        const std::size_t room = std::min(chunkBytes, maxBytes + 1 - out.size());
        const std::size_t before = out.size();
        out.resize(before + room);
        stream.next_out = out.data() + before;
        stream.avail_out = static_cast<uInt>(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + room - stream.avail_out);
        switch (status) {
            case Z_STREAM_END:
                if (out.size() > maxBytes) {
                    return TooLarge(maxBytes);
                }
                return out;
            case Z_OK:
                break;
            case Z_BUF_ERROR:
                // No progress was possible, though there is room for output: the input is
                // used up before the end of the stream.
                return std::string{"the packed data is cut short"};
            case Z_DATA_ERROR:
                return std::string{"the packed data is damaged"};
            default:
                return std::string{"zlib failed while unpacking"};
        }
        if (stream.avail_in == 0 && stream.avail_out != 0) {
            return std::string{"the packed data is cut short"};
        }
    }
}

}  // namespace noughts
