// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the window's tests and its benchmark both ask of Xlib: a connection, the game's window
// found by its process, and its pixels read back as colours.
namespace noughts::test {

// Connects to the X server `name`. A request about a window that has just gone is no failure
// of the caller: the server's error is passed over for the whole process, and the call's
// result says so. Throws std::runtime_error when there is no connection.
Display* OpenDisplay(const std::string& name);

// The 32-bit CARDINAL value of `property` on `window`, if it has one.
std::optional<long> CardinalProperty(Display* display, Window window, Atom property);
// Whether `window` still exists and is mapped.
bool Mapped(Display* display, Window window);
// The mapped top-level window of process `pid` (by its _NET_WM_PID), if there is one now.
std::optional<Window> FindWindowOf(Display* display, pid_t pid);
// The mapped top-level window of process `pid` (by its _NET_WM_PID), looked for every `step`
// for at most `limit`.
std::optional<Window> WaitForWindowOf(Display* display, pid_t pid, std::chrono::milliseconds limit,
                                      std::chrono::milliseconds step);

// The pixels of `image`, 0xRRGGBB, row by row from the top left.
std::vector<std::uint32_t> RgbPixels(XImage& image);

}  // namespace noughts::test
