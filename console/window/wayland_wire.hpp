// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace noughts {

// What a Wayland display's answer to wl_display.get_registry and wl_display.sync says: whether
// a seat is among the registry's globals, and whether the answer is complete (the sync's
// callback is done), the display refused the requests (wl_display.error) or the bytes are no
// Wayland messages at all.
struct RegistryAnswer {
    enum class State { waiting, done, refused, malformed };
    State state = State::waiting;
    bool seat = false;
};

// The object ids of the probe's requests: every connection starts with the display; the
// registry and the sync's callback are the ids the probe gives them.
inline constexpr std::uint32_t waylandDisplayId = 1;
inline constexpr std::uint32_t waylandRegistryId = 2;
inline constexpr std::uint32_t waylandCallbackId = 3;

// Reads the whole messages at the front of `received` into `answer` and returns how many bytes
// they took; a message cut short waits for the rest. Once the state is no longer `waiting`,
// nothing more is read.
std::size_t ReadRegistryMessages(std::span<const std::uint8_t> received, RegistryAnswer& answer);

}  // namespace noughts
