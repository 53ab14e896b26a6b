// SPDX-License-Identifier: GPL-2.0-or-later

#include "console/window/wayland_wire.hpp"

#include <cstring>
#include <string_view>

namespace noughts {

namespace {

// The Wayland wire protocol: every message is a header of two 32-bit words in the host's
// byte order, the object's id and (size in bytes << 16 | opcode), then its arguments, each a
// 32-bit word but for strings: a length that counts the closing NUL, then the bytes, padded to
// a whole word.
constexpr std::size_t headerBytes = 8;
constexpr std::uint16_t displayErrorOpcode = 0;
constexpr std::uint16_t registryGlobalOpcode = 0;
constexpr std::uint16_t callbackDoneOpcode = 0;

std::uint32_t Word(const std::uint8_t* bytes) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

}  // namespace

std::size_t ReadRegistryMessages(std::span<const std::uint8_t> received, RegistryAnswer& answer) {
    std::size_t at = 0;
    while (answer.state == RegistryAnswer::State::waiting && received.size() - at >= headerBytes) {
        const std::uint8_t* message = received.data() + at;
        const std::uint32_t object = Word(message);
        const std::uint32_t sizeAndOpcode = Word(message + 4);
        const std::size_t size = sizeAndOpcode >> 16;
        const auto opcode = static_cast<std::uint16_t>(sizeAndOpcode & 0xFFFF);
        if (size < headerBytes || size % 4 != 0) {
            answer.state = RegistryAnswer::State::malformed;
            return at;
        }
        if (received.size() - at < size) {
            break;
        }
        if (object == waylandCallbackId && opcode == callbackDoneOpcode) {
            answer.state = RegistryAnswer::State::done;
        } else if (object == waylandDisplayId && opcode == displayErrorOpcode) {
            answer.state = RegistryAnswer::State::refused;
        } else if (object == waylandRegistryId && opcode == registryGlobalOpcode &&
                   size >= headerBytes + 8) {
            // wl_registry.global: name, interface, version.
            const std::size_t length = Word(message + headerBytes + 4);
            if (length > 0 && length <= size - headerBytes - 8) {
                const std::string_view interface {
                    reinterpret_cast<const char*>(message + headerBytes + 8), length - 1
                };
                answer.seat = answer.seat || interface == "wl_seat";
            }
        }
        at += size;
    }
    return at;
}

}  // namespace noughts
