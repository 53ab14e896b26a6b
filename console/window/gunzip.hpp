// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace noughts {

// The contents of gzip data (RFC 1952), unpacked by zlib, whose checks of the header, the
// CRC-32 and the length are part of the unpacking. Gives the reason instead when the data is
// no gzip data, is damaged or cut short, or would unpack to more than `maxBytes`. Data after
// the first member is ignored.
std::variant<std::vector<std::uint8_t>, std::string> Gunzip(std::span<const std::uint8_t> packed,
                                                            std::size_t maxBytes);

}  // namespace noughts
