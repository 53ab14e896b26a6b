// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace noughts {

// Asks the Wayland display that the environment names whether the window can start there,
// before SDL connects to it. SDL 2.26 cannot: on a compositor that offers no seat its Wayland
// video dereferences the missing seat while it starts and the process crashes, and where the
// display's socket cannot be found libwayland writes its own complaint to standard error. The
// display is found as libwayland finds it (WAYLAND_DISPLAY, a name in XDG_RUNTIME_DIR or an
// absolute path, "wayland-0" when unset), and asked over its own socket, in the Wayland wire
// protocol, for the registry's globals; the connection is closed again at once.
//
// Returns nullopt when the display answers and offers a seat, else a one-line reason. A
// display handed over as an open socket (WAYLAND_SOCKET) is not asked: it can be used once
// only, by SDL. `limit` bounds the wait for the display's answer.
std::optional<std::string> WaylandDisplayProblem(
    std::chrono::milliseconds limit = std::chrono::seconds{10});

}  // namespace noughts
