// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <optional>

struct SDL_Window;

namespace noughts {

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The size of the window as the X server has it, or nullopt where the window is not on X11.
// SDL takes the size it asked for as granted: without a window manager, full screen leaves
// the window as it was while SDL's idea of it grows to the display's size.
std::optional<WindowSize> X11WindowSize(SDL_Window* window);

}  // namespace noughts
