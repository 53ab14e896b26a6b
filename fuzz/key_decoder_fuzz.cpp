// SPDX-License-Identifier: GPL-2.0-or-later

// The key decoder fed arbitrary bytes as a terminal might send them, split into reads at
// arbitrary points with arbitrary pauses between them. Byte 0 picks the read sizes and pauses;
// the rest are the bytes. It must never crash, never give the Ctrl+Break key (which a terminal
// cannot send), give at most one key per byte, and resolve everything once time has passed.
// Fed all at one instant, the split into reads must not change the keys.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "console/terminal/key_decoder.hpp"

namespace {

using noughts::DecodedKey;
using noughts::KeyDecoder;
using namespace std::chrono_literals;

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Decodes `bytes` in reads of 1..8 bytes chosen by `pattern`, `pause` apart, then lets a
// long time pass.
std::vector<DecodedKey> Decode(std::span<const std::uint8_t> bytes, std::uint8_t pattern,
                               std::chrono::milliseconds pause) {
    KeyDecoder decoder;
    std::vector<DecodedKey> keys;
    KeyDecoder::TimePoint now{};
    std::size_t at = 0;
    unsigned step = pattern;
    while (at < bytes.size()) {
        const std::size_t length = std::min<std::size_t>(1 + step % 8, bytes.size() - at);
        step = step * 5 + 3;
        decoder.Feed(bytes.subspan(at, length), now, keys);
        if (const auto deadline = decoder.Deadline()) {
            Check(*deadline <= now + KeyDecoder::defaultEscapeTimeout);
        }
        at += length;
        now += pause;
        decoder.Tick(now, keys);
    }
    now += 1h;
    decoder.Tick(now, keys);
    Check(!decoder.Deadline().has_value());
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::uint8_t control = data[0];
    const std::span<const std::uint8_t> bytes{data + 1, size - 1};

    const auto paused = Decode(bytes, control, std::chrono::milliseconds(control % 64));
    Check(paused.size() <= bytes.size());
    for (const DecodedKey& key : paused) {
        if (key.kind == DecodedKey::Kind::key) {
            Check(key.key.code != 0 || key.key.scan != 0);
        } else {
            Check(key.key == noughts::Key{});
        }
    }

    const auto instant = Decode(bytes, control, 0ms);
    const auto whole = Decode(bytes, 7, 0ms);  // reads of 8 bytes
    KeyDecoder oneRead;
    std::vector<DecodedKey> single;
    oneRead.Feed(bytes, KeyDecoder::TimePoint{}, single);
    oneRead.Tick(KeyDecoder::TimePoint{} + 1h, single);
    Check(instant == single);
    Check(whole == single);
    return 0;
}
