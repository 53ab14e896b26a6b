// SPDX-License-Identifier: GPL-2.0-or-later

// Text as the window system hands it over, arbitrary bytes instead of UTF-8: every key that
// comes out must be a character key of code 32 to 255, and no byte may give more than one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/text/typed_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto keys =
        noughts::TypedText(std::string_view{reinterpret_cast<const char*>(data), size});
    if (keys.size() > size) {
        std::abort();
    }
    for (const auto& key : keys) {
        if (key && (key->IsExtended() || key->code < 0x20)) {
            std::abort();
        }
    }
    return 0;
}
