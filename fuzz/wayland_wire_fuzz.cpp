// SPDX-License-Identifier: GPL-2.0-or-later

// Bytes as a Wayland display might send them in answer to the window's probe, handed over in
// two pieces split where the first byte says: a read never takes more than it was given, and
// what it leaves is read on once the rest comes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "console/window/wayland_wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t split = data[0] % size;
    const std::span<const std::uint8_t> bytes{data + 1, size - 1};
    std::vector<std::uint8_t> kept(bytes.begin(), bytes.begin() + std::min(split, bytes.size()));
    noughts::RegistryAnswer answer;
    std::size_t read = noughts::ReadRegistryMessages(kept, answer);
    if (read > kept.size()) {
        std::abort();
    }
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(read));
    kept.insert(kept.end(), bytes.begin() + std::min(split, bytes.size()), bytes.end());
    read = noughts::ReadRegistryMessages(kept, answer);
    if (read > kept.size()) {
        std::abort();
    }
    return 0;
}
